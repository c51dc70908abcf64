/*
 * Finds the X11 display and window behind an SDL window and sets this connection's event mask
 * there.
 */
#include "hosts/sdl/foreign_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::sdlforeign {

bool SelectEvents(SDL_Window* window) {
  constexpr long kEvents = FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                           ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                           KeyReleaseMask | PropertyChangeMask | StructureNotifyMask |
                           KeymapStateMask;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version, so it must be filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Replaces this connection's earlier mask rather than adding to it, so kEvents must be complete.
  XSelectInput(info.info.x11.display, info.info.x11.window, kEvents);
  XFlush(info.info.x11.display);
  return true;
}

}  // namespace platform::sdlforeign
