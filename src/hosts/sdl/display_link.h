// Noticing that the window system's connection has gone (the X server or the compositor
// ended, the display device was removed), so that the program ends at once instead of
// tearing a window down on a dead connection, which blocks or spins for ever.
#pragma once
#include <SDL.h>

struct _XDisplay;

namespace hosts::sdl {

class DisplayLink {
 public:
  // Finds the connection's descriptor. Call once the window exists.
  void Watch(SDL_Window* window);

  struct State {
    bool hung_up = false;  // the descriptor reports a hang-up or an error
    // The window system may have sent something SDL has not taken yet: always true where
    // that cannot be told (no descriptor, or a driver whose library may hold read events).
    bool input = true;
  };
  // One look at the connection; does not block, one system call. Lets a wake that found
  // nothing skip SDL's event pump, which costs several system calls of its own.
  State Look() const;

 private:
  int fd_ = -1;
  _XDisplay* x11_ = nullptr;  // Xlib's connection, whose queue may hold events already read
};

}  // namespace hosts::sdl
