// The presenter: change detection and the scaled, turned copy into the window surface.
#include "hosts/sdl/present.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::sdlview {
namespace {

// A change larger than this (pixels; a new page) goes through SDL's update, which hands the
// server shared memory instead of copying every pixel through the socket twice; its round
// trip is small beside the copy. The countdown's few hundred pixels go through the socket.
constexpr int kLargestBlit = 16 * 1024;

uint32_t Map(const SDL_PixelFormat* format, uint32_t rgb) {
  return SDL_MapRGB(format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

view::Rect WholePicture() { return {0, 0, view::kPictureWidth - 1, view::kPictureHeight - 1}; }

bool SamePalette(const Palette& a, const Palette& b) {
  return a.size == b.size && std::memcmp(a.colors, b.colors, sizeof a.colors) == 0;
}

bool SamePhase(TextRenderPhase a, TextRenderPhase b) {
  return a.blink_visible == b.blink_visible && a.cursor_visible == b.cursor_visible;
}

}  // namespace

Presenter::Presenter(SDL_Window* window, int requested_scale, int degrees)
    : window_(window),
      blit_(window),
      requested_scale_(requested_scale),
      degrees_(degrees),
      // Left unfilled: a page in graphics mode never touches them, so their memory is never
      // made resident, and text mode writes each before it is read (full_ starts true).
      text_shown_(std::make_unique_for_overwrite<TextPixels>()),
      renders_(std::make_unique_for_overwrite<PhaseRender[]>(4)) {}

Presenter::~Presenter() {
  if (staging_) SDL_FreeSurface(staging_);
}

// The window's surface is SDL's and may be replaced whenever the window changes size; it is
// fetched afresh each time and everything is redrawn when it differs from the last one.
bool Presenter::TakeSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  if (s == surface_ && s->w == surface_size_.w && s->h == surface_size_.h) return true;
  surface_ = s;
  surface_size_ = {s->w, s->h};
  place_ = view::Place(requested_scale_, surface_size_, degrees_);
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (s->format->BytesPerPixel != 4) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
    if (!staging_) return false;
  }
  SDL_Surface* target = staging_ ? staging_ : surface_;
  for (int i = 0; i < 16; ++i) text_colours_[i] = Map(target->format, kTextColours[i]);
  black_ = Map(target->format, 0);
  full_ = true;
  return true;
}

void Presenter::MapColours(const Palette& palette) {
  SDL_Surface* target = staging_ ? staging_ : surface_;
  for (int i = 0; i < 16; ++i)
    graphics_colours_[i] = Map(target->format, HardwareRgb(palette.colors[i]));
  palette_ = palette;
}

// A palette change shows at once on every pixel of that colour, so it redraws the whole
// picture; a pixel change without a recorded rectangle (someone cleared it) does the same.
view::Rect Presenter::GraphicsChange(Machine& machine) {
  Framebuffer& fb = machine.fb;
  view::Rect r;
  if (full_ || !SamePalette(fb.palette, palette_)) {
    MapColours(fb.palette);
    r = WholePicture();
  } else if (fb.serial != fb_serial_) {
    r = fb.dirty.Empty() ? WholePicture()
                         : view::Rect{fb.dirty.x0, fb.dirty.y0, fb.dirty.x1, fb.dirty.y1};
  }
  fb.dirty = DirtyRect{};
  fb_serial_ = fb.serial;
  return r;
}

const Presenter::TextPixels& Presenter::RenderFor(const TextScreen& text, TextRenderPhase phase) {
  PhaseRender& r = renders_[(phase.blink_visible ? 2 : 0) + (phase.cursor_visible ? 1 : 0)];
  if (!r.valid || r.serial != text.serial) {
    RenderTextScreen(text, phase, r.pixels.px);
    r.valid = true;
    r.serial = text.serial;
  }
  return r.pixels;
}

// When only the blink phase moved on, nothing but the cursor's cell and blinking cells can
// look different, so only their rows need comparing; otherwise every row may.
void Presenter::RowsThatMayDiffer(const TextScreen& text, bool phase_only, bool rows[kTextRows]) {
  for (int row = 0; row < kTextRows; ++row) {
    bool blinks = !phase_only;
    for (int col = 0; col < kTextColumns && !blinks; ++col)
      blinks = (text.cells[row][col].attr & 0x80) != 0;
    rows[row] = blinks;
  }
  const int cursor_row = text.win_top + text.cur_y - 2;
  if (cursor_row >= 0 && cursor_row < kTextRows) rows[cursor_row] = true;
}

// Text mode is rendered whole (it is small) and compared with what the window shows, so that
// a cursor blink or one changed cell sends only its own pixels.
view::Rect Presenter::TextChange(const TextScreen& text, TextRenderPhase phase) {
  if (!full_ && text.serial == text_serial_ && SamePhase(phase, phase_)) return {};
  const TextPixels& next = RenderFor(text, phase);
  bool rows[kTextRows];
  RowsThatMayDiffer(text, text.serial == text_serial_ && !full_, rows);
  text_serial_ = text.serial;
  phase_ = phase;
  view::Rect r;
  for (int y = 0; y < kTextPixelHeight; ++y) {
    if (!rows[y / (kTextPixelHeight / kTextRows)]) continue;
    const uint8_t* a = next.px[y];
    uint8_t* b = text_shown_->px[y];
    if (std::memcmp(a, b, kTextPixelWidth) == 0) continue;
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = kTextPixelWidth - 1;
    while (a[x1] == b[x1]) --x1;
    std::memcpy(b, a, kTextPixelWidth);
    if (r.Empty()) {
      r = {x0, y, x1, y};
    } else {
      r.x0 = std::min(r.x0, x0);
      r.x1 = std::max(r.x1, x1);
      r.y1 = y;
    }
  }
  if (full_) return WholePicture();
  if (!r.Empty()) {
    r.y0 += view::kTextTop;
    r.y1 += view::kTextTop;
  }
  return r;
}

uint32_t Presenter::ColourAt(const Machine& machine, int x, int y) const {
  if (machine.mode == DisplayMode::Graphics) return graphics_colours_[machine.fb.pixels[y][x] & 15];
  int ty = y - view::kTextTop;
  if (ty < 0 || ty >= kTextPixelHeight) return black_;
  return text_colours_[text_shown_->px[ty][x] & 15];
}

// Copies one picture rectangle: each picture pixel becomes a scale x scale block at its
// turned place. Walking a row of the turned picture moves through the picture by a constant
// step, whatever the rotation. `sent` is the part that really changed: a block is always
// written whole, so its first pixel tells whether it differs from what the window holds (a
// redrawn countdown changes only its last digit on most ticks, and sends only that).
void Presenter::Draw(const Machine& machine, view::Rect picture_rect, SDL_Rect* sent) {
  view::Rect t = view::ClipToSurface(place_, view::TurnRect(degrees_, picture_rect), surface_size_);
  *sent = SDL_Rect{0, 0, 0, 0};
  if (t.Empty()) return;
  SDL_Surface* target = staging_ ? staging_ : surface_;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const int s = place_.scale;
  const int pitch = target->pitch / 4;
  const int left = place_.origin.x + t.x0 * s;
  const int width = (t.x1 - t.x0 + 1) * s;
  view::Rect changed;  // in turned picture pixels
  const bool large = (t.x1 - t.x0 + 1) * (t.y1 - t.y0 + 1) > kLargestBlit;
  for (int ty = t.y0; ty <= t.y1; ++ty) {
    view::Point p = view::Unturn(degrees_, {t.x0, ty});
    view::Point q = view::Unturn(degrees_, {t.x0 + 1, ty});
    const int dx = q.x - p.x, dy = q.y - p.y;
    uint32_t* row =
        static_cast<uint32_t*>(target->pixels) + (place_.origin.y + ty * s) * pitch + left;
    uint32_t* out = row;
    int first = -1, last = -1;
    auto put = [&](int i, uint32_t c) {
      if (*out != c) {
        if (first < 0) first = i;
        last = i;
      }
      for (int k = 0; k < s; ++k) *out++ = c;
    };
    const int n = t.x1 - t.x0 + 1;
    if (machine.mode == DisplayMode::Graphics) {
      // The held page's case, kept to one table look-up per pixel: a turned row is a straight
      // walk through the frame buffer's bytes. A new page is sent whole anyway, so it is
      // written without comparing.
      const uint8_t* from = &machine.fb.pixels[p.y][p.x];
      const ptrdiff_t step = dy * kScreenWidth + dx;
      if (s == 1 && large) {
        for (int i = 0; i < n; ++i) out[i] = graphics_colours_[from[i * step] & 15];
        first = 0;
        last = n - 1;
      } else {
        for (int i = 0; i < n; ++i) put(i, graphics_colours_[from[i * step] & 15]);
      }
    } else {
      for (int i = 0; i < n; ++i) put(i, ColourAt(machine, p.x + i * dx, p.y + i * dy));
    }
    if (first < 0) continue;
    for (int k = 1; k < s; ++k) std::memcpy(row + k * pitch, row, width * sizeof(uint32_t));
    if (changed.Empty()) {
      changed = {t.x0 + first, ty, t.x0 + last, ty};
    } else {
      changed.x0 = std::min(changed.x0, t.x0 + first);
      changed.x1 = std::max(changed.x1, t.x0 + last);
      changed.y1 = ty;
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (changed.Empty()) return;
  *sent = SDL_Rect{place_.origin.x + changed.x0 * s, place_.origin.y + changed.y0 * s,
                   (changed.x1 - changed.x0 + 1) * s, (changed.y1 - changed.y0 + 1) * s};
  if (staging_) {
    SDL_Rect from = *sent, to = *sent;
    SDL_BlitSurface(staging_, &from, surface_, &to);
  }
}

bool Presenter::Present(Machine& machine, TextRenderPhase phase) {
  if (!TakeSurface()) return false;
  if (!shown_any_ || machine.mode != mode_) full_ = true;
  mode_ = machine.mode;
  view::Rect change = machine.mode == DisplayMode::Graphics ? GraphicsChange(machine)
                                                            : TextChange(machine.text, phase);
  if (full_) {
    SDL_Surface* target = staging_ ? staging_ : surface_;
    SDL_FillRect(target, nullptr, black_);  // the margins around the picture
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

}  // namespace platform::sdlview
