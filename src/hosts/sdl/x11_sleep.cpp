// The host's sleep on the X connection's descriptor.
#include "hosts/sdl/x11_sleep.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace hosts::sdl {

X11Sleep::X11Sleep(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return;
  display_ = info.info.x11.display;
  thread_ = SDL_ThreadID();
  SDL_AddEventWatch(&X11Sleep::OnEvent, this);
  watching_ = true;
}

X11Sleep::~X11Sleep() {
  Release();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void X11Sleep::Release() {
  if (watching_) SDL_DelEventWatch(&X11Sleep::OnEvent, this);
  watching_ = false;
  display_ = nullptr;
}

// SDL calls its event watches just before it queues a pushed event, so the event may not be
// there yet when the sleeper wakes: that is why a push hands over to SDL's own wait, which
// returns as soon as the event is queued.
int X11Sleep::OnEvent(void* self, SDL_Event*) {
  auto* sleep = static_cast<X11Sleep*>(self);
  if (SDL_ThreadID() != sleep->thread_) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(sleep->wake_fd_, &one, sizeof one);
  }
  return 1;
}

X11Sleep::Woke X11Sleep::Sleep(int timeout_ms) {
  XFlush(display_);
  // Replies read by a synchronous call (SDL's whole-window update ends in XSync) can bring
  // events with them into Xlib's queue, where the descriptor no longer shows them.
  if (XEventsQueued(display_, QueuedAlready) > 0) return Woke::Display;
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) <= 0) return Woke::Time;
  if (fds[1].revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
    return Woke::Pushed;
  }
  return Woke::Display;
}

}  // namespace hosts::sdl
