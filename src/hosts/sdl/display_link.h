// Noticing that the window system's connection has gone (the X server or the compositor
// ended, the display device was removed), so that the program ends at once instead of
// tearing a window down on a dead connection, which blocks or spins for ever.
#pragma once
#include <SDL.h>

namespace sdllink {

class DisplayLink {
 public:
  // Takes over Xlib's fatal I/O error handler (its default calls exit(), whose exit handlers
  // then talk to the dead server). Process-wide; call before SDL opens the display, so that no
  // moment is left uncovered. `lost` ends the process and never returns.
  static void TakeOverX11Errors(void (*lost)());

  // Finds the connection's descriptor. Call once the window exists.
  void Watch(SDL_Window* window);

  // True when the connection's descriptor reports a hang-up or an error. Does not block; one
  // system call. False where the descriptor is unknown.
  bool HungUp() const;

 private:
  int fd_ = -1;
};

}  // namespace sdllink
