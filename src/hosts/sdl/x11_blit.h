// Sending part of the window's software surface to an X server without waiting for it.
// SDL 2.26 ends every surface update with XSync, a round trip to the server per present;
// for the few changed pixels of a held page that wait costs more than everything else in
// the tick. The pixels are copied into the request (plain XPutImage, not shared memory),
// so the surface may be written again at once and a flush is all that is needed: the host's
// sleep flushes Xlib's output before it blocks (as anything waiting on the connection must),
// and a caller that returns to work without sleeping calls Flush.
#pragma once
#include <SDL.h>

struct _XDisplay;
struct _XGC;
struct _XImage;

namespace platform::sdlview {

class X11Blit {
 public:
  // Works only for a window of SDL's X11 driver; elsewhere Put always declines.
  explicit X11Blit(SDL_Window* window);
  ~X11Blit() { Release(); }
  X11Blit(const X11Blit&) = delete;
  X11Blit& operator=(const X11Blit&) = delete;

  // Queues `rect` of `surface` (the window's own) for the window. False when this path cannot
  // serve (not X11, a pixel layout the server's image format does not match):
  // the caller then uses SDL's update.
  bool Put(SDL_Surface* surface, const SDL_Rect& rect);

  // Sends what Put queued.
  void Flush();

  // Frees what this holds on the server connection; call before SDL closes it.
  void Release();

 private:
  bool Match(SDL_Surface* surface);

  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  _XGC* gc_ = nullptr;
  _XImage* image_ = nullptr;  // wraps the surface's pixels; rebuilt when the surface changes
  SDL_Surface* image_of_ = nullptr;
  bool failed_ = false;  // the connection's image format does not fit the surface
};

}  // namespace platform::sdlview
