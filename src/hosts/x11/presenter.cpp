// The picture into the X11 window.
#include "hosts/x11/presenter.h"

#include <X11/Xutil.h>

#include <bit>

namespace hosts::x11 {
namespace {

// 0xRRGGBB as a pixel of a TrueColor visual.
uint32_t PixelOf(const Visual* v, uint32_t rgb) {
  auto channel = [](uint32_t value8, unsigned long mask) -> uint32_t {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<uint32_t>(((value8 * top + 127) / 255) << shift);
  };
  return channel((rgb >> 16) & 0xFF, v->red_mask) | channel((rgb >> 8) & 0xFF, v->green_mask) |
         channel(rgb & 0xFF, v->blue_mask);
}

// Puts from this size up go through shared memory: a new page's bands (64 kB each). A held
// page's countdown digit is a few kB, and through the socket it costs no completion event to
// wake for.
constexpr size_t kSharedFromBytes = 16 * 1024;

// The shared segment: four bands. A page bigger than that writes a place again only once the
// server has copied the band out of it; each band goes to the server as it is put, so that the
// server's word has mostly come by then, else the wait is short, and the segment's pages stay
// few in both processes' memory.
constexpr size_t kSharedBytes = 256 * 1024;

// A new page's bands are drawn straight into the segment, this many to its size.
constexpr int kBandsInSegment = 4;

}  // namespace

// The window's visual was checked at its opening to take 32-bit pixels in this machine's
// byte order (BoardWindow::Open), so the format is made from it without asking the server.
WindowSink::WindowSink(const BoardWindow& window) : window_(window) {
  gc_ = XCreateGC(window.display(), window.id(), 0, nullptr);
  format_.format = ZPixmap;
  format_.depth = window.depth();
  format_.bits_per_pixel = 32;
  format_.bitmap_pad = 32;
  format_.byte_order = ImageByteOrder(window.display());
  format_.bitmap_unit = BitmapUnit(window.display());
  format_.bitmap_bit_order = BitmapBitOrder(window.display());
  format_.red_mask = window.visual()->red_mask;
  format_.green_mask = window.visual()->green_mask;
  format_.blue_mask = window.visual()->blue_mask;
  // Made ready once (its functions looked up for the format); a put then only sizes a copy.
  format_.width = 1;
  format_.height = 1;
  format_.bytes_per_line = 4;
  ready_ = XInitImage(&format_) != 0;
  if (ready_) shared_ = SharedPuts::Open(window.display(), format_, kSharedBytes);
}

WindowSink::~WindowSink() {
  if (gc_) XFreeGC(window_.display(), gc_);
}

// The image is made on the stack: nothing is allocated per put.
void WindowSink::PutPixels(const uint32_t* pixels, int width, int height, picture::Point at) {
  if (!ready_ || width <= 0 || height <= 0) return;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (shared_ && bytes >= kSharedFromBytes &&
      shared_->Put(window_.id(), gc_, pixels, width, height, at))
    return;
  XImage image = format_;
  image.width = width;
  image.height = height;
  image.bytes_per_line = width * 4;
  image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));  // only read
  XPutImage(window_.display(), window_.id(), gc_, &image, 0, 0, at.x, at.y,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
}

int WindowSink::ClaimablePixels() const {
  return shared_ ? static_cast<int>(shared_->Bytes() / 4 / kBandsInSegment) : 0;
}

uint32_t* WindowSink::Claim(int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  return shared_ && bytes >= kSharedFromBytes ? shared_->Claim(width, height) : nullptr;
}

void WindowSink::PutClaimed(int width, int height, picture::Point at) {
  shared_->PutClaimed(window_.id(), gc_, width, height, at);
}

void WindowSink::Fill(const picture::Rect* rects, int count, uint32_t pixel) {
  XSetForeground(window_.display(), gc_, pixel);
  for (int i = 0; i < count; ++i)
    if (!rects[i].Empty())
      XFillRectangle(window_.display(), window_.id(), gc_, rects[i].x0, rects[i].y0,
                     static_cast<unsigned>(rects[i].x1 - rects[i].x0 + 1),
                     static_cast<unsigned>(rects[i].y1 - rects[i].y0 + 1));
}

Presenter::Presenter(const BoardWindow& window, int requested_scale, int degrees)
    : window_(window),
      sink_(window),
      bands_(sink_),
      requested_scale_(requested_scale),
      degrees_(degrees) {
  for (int i = 0; i < 16; ++i)
    colours_.text[i] = PixelOf(window.visual(), picture::kTextColours[i]);
  colours_.black = PixelOf(window.visual(), 0);
}

bool Presenter::Present(machine::Machine& machine, picture::TextRenderPhase phase) {
  const picture::Size size = window_.size();
  if (size.w <= 0 || size.h <= 0) return false;
  if (size.w != placed_for_.w || size.h != placed_for_.h) {
    bands_.Place(picture::Place(requested_scale_, size, degrees_), size);
    placed_for_ = size;
    redraw_ = true;
  }
  const Visual* visual = window_.visual();
  const picture::ShownPicture::Change change = shown_.Take(
      machine, phase, redraw_, colours_, [visual](uint32_t rgb) { return PixelOf(visual, rgb); });
  redraw_ = false;
  if (change.whole) bands_.ClearMargins(colours_.black);
  return !change.rect.Empty() &&
         bands_.SendRows(machine, shown_.Text(), colours_, change.rect, change.rows);
}

}  // namespace hosts::x11
