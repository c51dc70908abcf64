// The presenter: change detection, and the scaled, turned copy into the window (under X11
// through the band sender, elsewhere into SDL's window surface).
#include "hosts/sdl/present.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hosts::sdl {
namespace {

// A change larger than this (pixels; a new page) goes through SDL's update, which hands the
// server shared memory instead of copying every pixel through the socket twice; its round
// trip is small beside the copy. The countdown's few hundred pixels go through the socket.
constexpr int kLargestBlit = 16 * 1024;

uint32_t Map(const SDL_PixelFormat* format, uint32_t rgb) {
  return SDL_MapRGB(format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

picture::Rect WholePicture() {
  return {0, 0, picture::kPictureWidth - 1, picture::kPictureHeight - 1};
}

bool SamePalette(const machine::Palette& a, const machine::Palette& b) {
  return a.size == b.size && std::memcmp(a.colors, b.colors, sizeof a.colors) == 0;
}

bool SamePhase(picture::TextRenderPhase a, picture::TextRenderPhase b) {
  return a.blink_visible == b.blink_visible && a.cursor_visible == b.cursor_visible;
}

// Compares columns x0..x1 of row y of a picture with what the window shows, takes the new
// pixels into the record, and grows r (rows are visited top down) by the span that differed.
void TakeRowChange(const uint8_t* next, uint8_t* shown, int y, int x0, int x1, picture::Rect& r) {
  if (std::memcmp(next + x0, shown + x0, static_cast<size_t>(x1 - x0 + 1)) == 0) return;
  while (next[x0] == shown[x0]) ++x0;
  while (next[x1] == shown[x1]) --x1;
  std::memcpy(shown + x0, next + x0, static_cast<size_t>(x1 - x0 + 1));
  picture::AddRowSpan(r, y, x0, x1);
}

}  // namespace

Presenter::Presenter(SDL_Window* window, int requested_scale, int degrees)
    : window_(window),
      blit_(window),
      bands_(blit_),
      requested_scale_(requested_scale),
      degrees_(degrees),
      // Left unfilled: a page in graphics mode never touches them, so their memory is never
      // made resident, and text mode writes each before it is read (full_ starts true).
      text_shown_(std::make_unique_for_overwrite<TextPixels>()),
      renders_(std::make_unique_for_overwrite<PhaseRender[]>(4)) {
  const uint32_t format = blit_.PixelsFormat();
  if (format != SDL_PIXELFORMAT_UNKNOWN) direct_format_ = SDL_AllocFormat(format);
  if (!Direct()) return;
  graphics_shown_ = std::make_unique_for_overwrite<GraphicsPixels>();  // written at full_
  MapTextColours();
}

Presenter::~Presenter() {
  if (staging_) SDL_FreeSurface(staging_);
  if (direct_format_) SDL_FreeFormat(direct_format_);
}

// Asking SDL for the window's surface is what makes it: only the surface path may.
bool Presenter::CanDraw() { return Direct() || SDL_GetWindowSurface(window_) != nullptr; }

const SDL_PixelFormat* Presenter::Format() const {
  if (direct_format_) return direct_format_;
  return (staging_ ? staging_ : surface_)->format;
}

void Presenter::MapTextColours() {
  for (int i = 0; i < 16; ++i) colours_.text[i] = Map(Format(), picture::kTextColours[i]);
  colours_.black = Map(Format(), 0);
}

// The X11 path's window size is SDL's record of it, kept from the server's configure events.
bool Presenter::TakeWindowSize() {
  picture::Size size;
  SDL_GetWindowSize(window_, &size.w, &size.h);
  if (size.w <= 0 || size.h <= 0) return false;
  if (size.w == surface_size_.w && size.h == surface_size_.h) return true;
  surface_size_ = size;
  place_ = picture::Place(requested_scale_, surface_size_, degrees_);
  bands_.Place(place_, surface_size_);
  full_ = true;
  return true;
}

// The window's surface is SDL's and may be replaced whenever the window changes size; it is
// fetched afresh each time and everything is redrawn when it differs from the last one.
bool Presenter::TakeSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  if (s == surface_ && s->w == surface_size_.w && s->h == surface_size_.h) return true;
  surface_ = s;
  surface_size_ = {s->w, s->h};
  place_ = picture::Place(requested_scale_, surface_size_, degrees_);
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (s->format->BytesPerPixel != 4) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
    if (!staging_) return false;
  }
  MapTextColours();
  full_ = true;
  return true;
}

void Presenter::MapColours(const machine::Palette& palette) {
  for (int i = 0; i < 16; ++i)
    colours_.graphics[i] = Map(Format(), machine::HardwareRgb(palette.colors[i]));
  palette_ = palette;
}

// A palette change shows at once on every pixel of that colour, so it redraws the whole
// picture; a pixel change without a recorded rectangle (someone cleared it) does the same.
picture::Rect Presenter::GraphicsChange(machine::Machine& machine) {
  machine::Framebuffer& fb = machine.fb;
  picture::Rect r;
  if (full_ || !SamePalette(fb.palette, palette_)) {
    MapColours(fb.palette);
    r = WholePicture();
  } else if (fb.serial != fb_serial_) {
    r = fb.dirty.Empty() ? WholePicture()
                         : picture::Rect{fb.dirty.x0, fb.dirty.y0, fb.dirty.x1, fb.dirty.y1};
  }
  fb.dirty = machine::DirtyRect{};
  fb_serial_ = fb.serial;
  return r;
}

// The part of picture rectangle r whose pixels differ from what the window shows (a redrawn
// countdown changes only its last digit on most ticks), taken into the record.
picture::Rect Presenter::ShownGraphicsChange(const machine::Framebuffer& fb, picture::Rect r) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, picture::kPictureWidth - 1);
  r.y1 = std::min(r.y1, picture::kPictureHeight - 1);
  picture::Rect changed;
  if (r.Empty()) return changed;
  for (int y = r.y0; y <= r.y1; ++y)
    TakeRowChange(fb.pixels[y], graphics_shown_->px[y], y, r.x0, r.x1, changed);
  return changed;
}

const Presenter::TextPixels& Presenter::RenderFor(const machine::TextScreen& text,
                                                  picture::TextRenderPhase phase) {
  PhaseRender& r = renders_[(phase.blink_visible ? 2 : 0) + (phase.cursor_visible ? 1 : 0)];
  if (!r.valid || r.serial != text.serial) {
    picture::RenderTextScreen(text, phase, r.pixels.px);
    r.valid = true;
    r.serial = text.serial;
  }
  return r.pixels;
}

// Text mode is rendered whole (it is small) and compared with what the window shows, so that
// a cursor blink or one changed cell sends only its own pixels.
picture::Rect Presenter::TextChange(const machine::TextScreen& text,
                                    picture::TextRenderPhase phase) {
  if (!full_ && text.serial == text_serial_ && SamePhase(phase, phase_)) return {};
  const TextPixels& next = RenderFor(text, phase);
  bool rows[machine::kTextRows];
  picture::RowsThatMayDiffer(text, text.serial == text_serial_ && !full_, rows);
  text_serial_ = text.serial;
  phase_ = phase;
  picture::Rect r;
  for (int y = 0; y < picture::kTextPixelHeight; ++y) {
    if (!rows[y / (picture::kTextPixelHeight / machine::kTextRows)]) continue;
    TakeRowChange(next.px[y], text_shown_->px[y], y, 0, picture::kTextPixelWidth - 1, r);
  }
  if (full_) return WholePicture();
  if (!r.Empty()) {
    r.y0 += picture::kTextTop;
    r.y1 += picture::kTextTop;
  }
  return r;
}

// Copies one picture rectangle (picture::DrawBlocks). `sent` is the part that really changed: a
// redrawn countdown changes only its last digit on most ticks, and sends only that.
void Presenter::Draw(const machine::Machine& machine, picture::Rect picture_rect, SDL_Rect* sent) {
  picture::Rect t =
      picture::ClipToSurface(place_, picture::TurnRect(degrees_, picture_rect), surface_size_);
  *sent = SDL_Rect{0, 0, 0, 0};
  if (t.Empty()) return;
  SDL_Surface* target = staging_ ? staging_ : surface_;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const picture::Rect changed = picture::DrawBlocks(machine, text_shown_->px, colours_, place_, t,
                                                    {static_cast<uint32_t*>(target->pixels),
                                                     target->pitch / 4,
                                                     {0, 0},
                                                     picture::TargetHolds::Shown});
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (changed.Empty()) return;
  const int s = place_.scale;
  *sent = SDL_Rect{place_.origin.x + changed.x0 * s, place_.origin.y + changed.y0 * s,
                   (changed.x1 - changed.x0 + 1) * s, (changed.y1 - changed.y0 + 1) * s};
  if (staging_) {
    SDL_Rect from = *sent, to = *sent;
    SDL_BlitSurface(staging_, &from, surface_, &to);
  }
}

bool Presenter::Present(machine::Machine& machine, picture::TextRenderPhase phase) {
  if (!(Direct() ? TakeWindowSize() : TakeSurface())) return false;
  if (!shown_any_ || machine.mode != mode_) full_ = true;
  // Without a surface to send again, lost pixels are redrawn from the picture and the records.
  if (Direct() && resend_) full_ = true;
  mode_ = machine.mode;
  picture::Rect change = machine.mode == machine::DisplayMode::Graphics
                             ? GraphicsChange(machine)
                             : TextChange(machine.text, phase);
  return Direct() ? PresentDirect(machine, change) : PresentSurface(machine, change);
}

// Everything put is queued, never waited for: the caller flushes (see Flush).
bool Presenter::PresentDirect(const machine::Machine& machine, picture::Rect change) {
  const bool graphics = machine.mode == machine::DisplayMode::Graphics;
  if (full_) {
    if (graphics) std::memcpy(graphics_shown_->px, machine.fb.pixels, sizeof graphics_shown_->px);
    bands_.ClearMargins(colours_.black);
    bands_.Send(machine, text_shown_->px, colours_, WholePicture());
    full_ = resend_ = false;
    shown_any_ = true;
    return true;
  }
  if (graphics && !change.Empty()) change = ShownGraphicsChange(machine.fb, change);
  return !change.Empty() && bands_.Send(machine, text_shown_->px, colours_, change);
}

bool Presenter::PresentSurface(const machine::Machine& machine, picture::Rect change) {
  if (full_) {
    SDL_Surface* target = staging_ ? staging_ : surface_;
    SDL_FillRect(target, nullptr, colours_.black);  // the margins around the picture
    SDL_Rect ignored;
    Draw(machine, WholePicture(), &ignored);
    if (staging_) SDL_BlitSurface(staging_, nullptr, surface_, nullptr);
    SDL_UpdateWindowSurface(window_);
    full_ = resend_ = false;
    shown_any_ = true;
    return false;
  }
  if (resend_) {
    resend_ = false;
    if (!change.Empty()) {
      SDL_Rect ignored;
      Draw(machine, change, &ignored);
    }
    SDL_UpdateWindowSurface(window_);
    return false;
  }
  if (change.Empty()) return false;
  SDL_Rect sent;
  Draw(machine, change, &sent);
  if (sent.w <= 0 || sent.h <= 0) return false;
  if (sent.w * sent.h <= kLargestBlit && blit_.Put(surface_, sent)) return true;
  SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
  return false;
}

}  // namespace hosts::sdl
