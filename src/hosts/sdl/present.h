// Puts the machine's picture into the window: only what changed since the last time, through
// the live palette, scaled, turned and centred. Under X11 the changed pixels go to the server
// from a small band buffer, and what the window shows is kept as the picture's own colour
// numbers; elsewhere (or where the server's image format does not fit) they go through SDL's
// window surface, which is then also the record of what the window shows.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "machine/machine.h"
#include "hosts/picture/band_send.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/shown.h"
#include "hosts/picture/view.h"
#include "hosts/sdl/x11_blit.h"
#include "hosts/picture/textrender.h"

namespace hosts::sdl {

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
  bool Present(machine::Machine& machine, picture::TextRenderPhase phase);
  // False when nothing can be drawn into the window: no way to the X server's window and no
  // window surface from SDL. Call once before the first Present.
  bool CanDraw();
  // The window changed size (resize, fullscreen): redraw all at the next Present.
  void Invalidate() { full_ = true; }
  // The window system lost the window's pixels: send them again at the next Present.
  void Expose() { resend_ = true; }
  // Sends to the screen what Present left queued for the window system; needed only when
  // the caller goes on working instead of going to sleep (every sleep flushes first).
  void Flush() { blit_.Flush(); }
  // Lets go of what the presenter holds on the window system's connection; call before the
  // window and SDL's video are shut down.
  void Release() { blit_.Release(); }

 private:
  struct TextPixels {
    uint8_t px[picture::kTextPixelHeight][picture::kTextPixelWidth];
  };
  struct GraphicsPixels {
    uint8_t px[machine::kScreenHeight][machine::kScreenWidth];
  };

  bool Direct() const { return direct_format_ != nullptr; }
  bool TakeSurface();
  bool TakeWindowSize();
  const SDL_PixelFormat* Format() const;  // the pixels' format on either path
  void MapTextColours();
  void MapColours(const machine::Palette& palette);
  picture::Rect GraphicsChange(machine::Machine& machine);
  picture::Rect ShownGraphicsChange(const machine::Framebuffer& fb, picture::Rect r);
  picture::Rect TextChange(const machine::TextScreen& text, picture::TextRenderPhase phase);
  bool PresentDirect(const machine::Machine& machine, picture::Rect change);
  bool PresentSurface(const machine::Machine& machine, picture::Rect change);
  void Draw(const machine::Machine& machine, picture::Rect picture_rect, SDL_Rect* sent);

  SDL_Window* window_;
  X11Blit blit_;
  picture::BandSender bands_;
  int requested_scale_;
  int degrees_;

  // The X11 path: the pixels' format (null on the surface path, chosen once at the start), and
  // the graphics picture now in the window, as colour numbers.
  SDL_PixelFormat* direct_format_ = nullptr;
  std::unique_ptr<GraphicsPixels> graphics_shown_;

  SDL_Surface* surface_ = nullptr;  // the window's, as last seen (surface path)
  picture::Size surface_size_;      // the window's size, as last seen
  SDL_Surface* staging_ = nullptr;  // a 32-bit copy when the window's surface is not 32-bit
  picture::Placement place_;

  bool full_ = true;
  bool resend_ = false;
  bool shown_any_ = false;
  machine::DisplayMode mode_ = machine::DisplayMode::Text;
  uint32_t fb_serial_ = 0;
  machine::Palette palette_{};
  uint32_t text_serial_ = 0;
  picture::TextRenderPhase phase_;

  picture::PixelColours colours_;  // colour numbers through the palette, in surface form
  // The text picture now in the window, and the text screen rendered in each of the four
  // blink phases: while the screen stands still, blinking only swaps between cached renders.
  struct PhaseRender {
    bool valid = false;
    uint32_t serial = 0;
    TextPixels pixels;
  };
  const TextPixels& RenderFor(const machine::TextScreen& text, picture::TextRenderPhase phase);
  std::unique_ptr<TextPixels> text_shown_;
  std::unique_ptr<PhaseRender[]> renders_;
};

}  // namespace hosts::sdl
