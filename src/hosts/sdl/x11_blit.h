// Sending pixels to the window on an X server without waiting for it: part of the window's
// software surface, or a caller's own buffer of 32-bit pixels.
// SDL 2.26 ends every surface update with XSync, a round trip to the server per present;
// for the few changed pixels of a held page that wait costs more than everything else in
// the tick. The pixels are copied into the request (plain XPutImage, not shared memory),
// so the surface may be written again at once and a flush is all that is needed: the host's
// sleep flushes Xlib's output before it blocks (as anything waiting on the connection must),
// and a caller that returns to work without sleeping calls Flush.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "hosts/picture/band_send.h"

struct _XDisplay;
struct _XGC;
struct _XImage;

namespace hosts::sdl {

class X11Blit final : public picture::PixelSink {
 public:
  // Works only for a window of SDL's X11 driver; elsewhere Put always declines.
  explicit X11Blit(SDL_Window* window);
  ~X11Blit() override { Release(); }
  X11Blit(const X11Blit&) = delete;
  X11Blit& operator=(const X11Blit&) = delete;

  // Queues `rect` of `surface` (the window's own) for the window. False when this path cannot
  // serve (not X11, a pixel layout the server's image format does not match):
  // the caller then uses SDL's update.
  bool Put(SDL_Surface* surface, const SDL_Rect& rect);

  // The SDL pixel format of 32-bit pixels as the window's visual reads them, for PutPixels;
  // SDL_PIXELFORMAT_UNKNOWN when this path cannot serve (not X11, or the server's image format
  // for the window is not 32 bits a pixel). Asks the server once.
  uint32_t PixelsFormat();

  // Queues a width x height block of pixels (in PixelsFormat, rows packed) for the window at
  // `at`. Only after PixelsFormat gave a known format.
  void PutPixels(const uint32_t* pixels, int width, int height, picture::Point at) override;

  // Queues the window's rectangles filled with one pixel value (in PixelsFormat).
  void Fill(const picture::Rect* rects, int count, uint32_t pixel) override;

  // Sends what Put, PutPixels and Fill queued.
  void Flush();

  // Frees what this holds on the server connection; call before SDL closes it.
  void Release();

 private:
  bool Match(SDL_Surface* surface);
  bool TakeGc();

  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  _XGC* gc_ = nullptr;
  _XImage* image_ = nullptr;  // wraps the surface's pixels; rebuilt when the surface changes
  SDL_Surface* image_of_ = nullptr;
  bool failed_ = false;  // the connection's image format does not fit the surface
  // The window's image format with no pixels, copied for each PutPixels (none when the window
  // takes no 32-bit pixels); looked up once.
  _XImage* pixels_format_ = nullptr;
  uint32_t sdl_format_ = SDL_PIXELFORMAT_UNKNOWN;
  bool format_asked_ = false;
};

}  // namespace hosts::sdl
