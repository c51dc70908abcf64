// The window system's connection, watched from the window host.
#include "hosts/sdl/display_link.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

namespace hosts::sdl {
namespace {

// SDL loads the Wayland client library itself and privately; its function that names the
// connection's descriptor is taken from the copy already loaded, so that this module does
// not pull the library into X11 and console runs.
int WaylandFd(wl_display* display) {
  void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  using GetFd = int (*)(wl_display*);
  auto get_fd = reinterpret_cast<GetFd>(::dlsym(library, "wl_display_get_fd"));
  const int fd = get_fd ? get_fd(display) : -1;
  ::dlclose(library);  // only drops the reference this lookup took
  return fd;
}

}  // namespace

void DisplayLink::Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return;
  switch (info.subsystem) {
    case SDL_SYSWM_X11:
      x11_ = info.info.x11.display;
      fd_ = ConnectionNumber(x11_);
      break;
    case SDL_SYSWM_WAYLAND: fd_ = WaylandFd(info.info.wl.display); break;
    case SDL_SYSWM_KMSDRM: fd_ = info.info.kmsdrm.drm_fd; break;
    default: break;
  }
}

DisplayLink::State DisplayLink::Look() const {
  if (fd_ < 0) return {};
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) p.revents = 0;
  State state;
  state.hung_up = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  // Only Xlib's own queue is known to be all there is besides the descriptor: it is read
  // without a request (QueuedAlready).
  if (x11_) state.input = (p.revents & POLLIN) != 0 || XEventsQueued(x11_, QueuedAlready) > 0;
  return state;
}

}  // namespace hosts::sdl
