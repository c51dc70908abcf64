// Puts the machine's picture into the window's software surface: only what changed since the
// last time, through the live palette, scaled, turned and centred.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "machine/machine.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/view.h"
#include "hosts/sdl/x11_blit.h"
#include "hosts/picture/textrender.h"

namespace platform::sdlview {

class Presenter {
 public:
  Presenter(SDL_Window* window, int requested_scale, int degrees);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows what changed in the machine since the last call and sends just that part of the
  // window to the screen; does nothing when nothing changed. Consumes machine.fb.dirty.
  // `phase` is the blink phase of text mode (ignored in graphics mode). True when the pixels
  // are queued for the window system but not yet sent (see Flush).
  bool Present(Machine& machine, TextRenderPhase phase);
  // The window's surface was replaced (resize, fullscreen): redraw all at the next Present.
  void Invalidate() { full_ = true; }
  // The window system lost the window's pixels: send the surface again at the next Present.
  void Expose() { resend_ = true; }
  // Sends to the screen what Present left queued for the window system; needed only when
  // the caller goes on working instead of going to sleep (every sleep flushes first).
  void Flush() { blit_.Flush(); }
  // Lets go of what the presenter holds on the window system's connection; call before the
  // window and SDL's video are shut down.
  void Release() { blit_.Release(); }

 private:
  struct TextPixels {
    uint8_t px[kTextPixelHeight][kTextPixelWidth];
  };

  bool TakeSurface();
  void MapColours(const Palette& palette);
  view::Rect GraphicsChange(Machine& machine);
  view::Rect TextChange(const TextScreen& text, TextRenderPhase phase);
  static void RowsThatMayDiffer(const TextScreen& text, bool phase_only, bool rows[kTextRows]);
  void Draw(const Machine& machine, view::Rect picture_rect, SDL_Rect* sent);

  SDL_Window* window_;
  X11Blit blit_;
  int requested_scale_;
  int degrees_;

  SDL_Surface* surface_ = nullptr;  // the window's, as last seen
  view::Size surface_size_;
  SDL_Surface* staging_ = nullptr;  // a 32-bit copy when the window's surface is not 32-bit
  view::Placement place_;

  bool full_ = true;
  bool resend_ = false;
  bool shown_any_ = false;
  DisplayMode mode_ = DisplayMode::Text;
  uint32_t fb_serial_ = 0;
  Palette palette_{};
  uint32_t text_serial_ = 0;
  TextRenderPhase phase_;

  view::PixelColours colours_;  // colour numbers through the palette, in surface form
  // The text picture now in the window, and the text screen rendered in each of the four
  // blink phases: while the screen stands still, blinking only swaps between cached renders.
  struct PhaseRender {
    bool valid = false;
    uint32_t serial = 0;
    TextPixels pixels;
  };
  const TextPixels& RenderFor(const TextScreen& text, TextRenderPhase phase);
  std::unique_ptr<TextPixels> text_shown_;
  std::unique_ptr<PhaseRender[]> renders_;
};

}  // namespace platform::sdlview
