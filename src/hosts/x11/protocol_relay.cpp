#include "hosts/x11/protocol_relay.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace platform::x11 {

bool ProtocolRelay::Start(Display* display, Window window) {
  display_ = display;
  window_ = window;
  protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) return false;
  try {
    thread_ = std::thread(&ProtocolRelay::Run, this);
  } catch (const std::system_error&) {
    ::close(stop_fd_);
    stop_fd_ = -1;
    return false;
  }
  return true;
}

void ProtocolRelay::Stop() {
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  (void)!::write(stop_fd_, &one, sizeof one);
  thread_.join();
  ::close(stop_fd_);
  stop_fd_ = -1;
}

// Sleeps in poll() rather than in XNextEvent so that Stop can end it without touching the
// connection from a second thread. A connection that breaks is found by XPending, whose I/O
// error ends the process as a lost display, as on SDL's own connection.
void ProtocolRelay::Run() {
  for (;;) {
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type != ClientMessage || e.xclient.window != window_ ||
          e.xclient.message_type != protocols_)
        continue;  // what was queued before the hand-over (exposures, the map) is SDL's now
      XSendEvent(display_, window_, False, StructureNotifyMask, &e);
      XFlush(display_);
    }
    pollfd p[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;  // a signal
    if (p[1].revents) return;
  }
}

}  // namespace platform::x11
