#include "hosts/x11/first_picture.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <bit>
#include <chrono>
#include <memory>
#include <vector>

#include "hosts/picture/blocks.h"
#include "hosts/picture/textrender.h"
#include "hosts/picture/view.h"

namespace platform::x11 {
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

view::PixelColours ColoursOf(const Visual* v, const Machine& machine) {
  view::PixelColours c;
  for (int i = 0; i < 16; ++i) {
    c.graphics[i] = PixelOf(v, HardwareRgb(machine.fb.palette.colors[i]));
    c.text[i] = PixelOf(v, kTextColours[i]);
  }
  c.black = PixelOf(v, 0);
  return c;
}

void AwaitExpose(Display* d, Window w, int wait_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    // Only the exposure is taken: anything else stays queued, above all a window manager's
    // close message, which the relay hands on to SDL once it has the window.
    XEvent e;
    if (XCheckTypedWindowEvent(d, w, Expose, &e)) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));  // a signal only ends this sooner
  }
}

}  // namespace

void PutFirstPicture(const FirstWindow& fw, const WindowOptions& o, const Machine& machine,
                     int64_t now_ms, int wait_ms) {
  // The window's pixels outside the picture are its black background; only the picture's own
  // part of the window is drawn and sent.
  const view::Size window{fw.width, fw.height};
  const view::Placement place = view::Place(o.scale, window, o.rotate);
  const view::Rect whole{0, 0, view::kPictureWidth - 1, view::kPictureHeight - 1};
  const view::Rect t = view::ClipToSurface(place, view::TurnRect(o.rotate, whole), window);
  if (t.Empty()) return;
  const int s = place.scale;
  const int left = place.origin.x + t.x0 * s, top = place.origin.y + t.y0 * s;
  const int w = (t.x1 - t.x0 + 1) * s, h = (t.y1 - t.y0 + 1) * s;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  struct TextFrame {
    view::TextPicture px;
  };
  std::unique_ptr<TextFrame> text;  // read in text mode only
  if (machine.mode == DisplayMode::Text) {
    text = std::make_unique_for_overwrite<TextFrame>();
    RenderTextScreen(machine.text, WindowPhaseAt(now_ms), text->px);
  }
  // Never read in graphics mode. Not const, so that it lies in .bss, never resident, rather
  // than as 256 kB of zeros in the module's file and memory.
  static TextFrame no_text;
  view::DrawBlocks(machine, text ? text->px : no_text.px, ColoursOf(fw.visual, machine), place, t,
                   {pixels.data(), w, {left, top}, view::TargetHolds::Scratch});
  XImage* image = XCreateImage(fw.display, fw.visual, static_cast<unsigned>(fw.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, w * 4);
  if (!image) return;
  AwaitExpose(fw.display, fw.window, wait_ms);
  GC gc = XCreateGC(fw.display, fw.window, 0, nullptr);
  XPutImage(fw.display, fw.window, gc, image, 0, 0, left, top, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  XFreeGC(fw.display, gc);
  image->data = nullptr;  // the vector's
  XDestroyImage(image);
  XFlush(fw.display);
}

}  // namespace platform::x11
