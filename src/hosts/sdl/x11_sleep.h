// The window host's sleep under X11, on the connection's descriptor itself. SDL's event wait
// costs three passes over Xlib's queue, each trying to read the socket twice, on every wake,
// even a timer's that finds nothing; a held page wakes ten times a second for its countdown.
// Sleeping in poll() on the descriptor wakes for the same reasons at the cost of one system
// call, and SDL is asked to pump only when the server has sent something.
#pragma once
#include <SDL.h>

struct _XDisplay;

namespace hosts::sdl {

class X11Sleep {
 public:
  enum class Woke {
    Time,     // the timeout ran out
    Display,  // the connection has something to read (or Xlib holds read events)
    Pushed,   // another thread pushed an SDL event: SDL's own wait takes it from here
  };

  // Usable only for a window of SDL's X11 driver; elsewhere Usable() is false and the host
  // sleeps in SDL's wait.
  explicit X11Sleep(SDL_Window* window);
  ~X11Sleep();
  X11Sleep(const X11Sleep&) = delete;
  X11Sleep& operator=(const X11Sleep&) = delete;

  bool Usable() const { return display_ != nullptr; }

  // Flushes Xlib's output (a sleep with requests still queued would hold them back) and
  // sleeps until one of the reasons above, or a signal (reported as Time).
  Woke Sleep(int timeout_ms);

  // Stops listening for pushes from other threads; call before SDL shuts down.
  void Release();

 private:
  static int OnEvent(void* self, SDL_Event* event);  // SDL's event watch, in the pusher's thread

  _XDisplay* display_ = nullptr;
  int wake_fd_ = -1;         // an eventfd written by pushes from other threads
  SDL_threadID thread_ = 0;  // the host's: its own pumps push events that need no wake
  bool watching_ = false;
};

}  // namespace hosts::sdl
