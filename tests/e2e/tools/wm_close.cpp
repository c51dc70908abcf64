// Plays a window manager's part for the window tests, which run without one:
// - close: presses a window's close button, a WM_PROTOCOLS ClientMessage naming
//   WM_DELETE_WINDOW, sent to the window with an empty event mask (so the X server hands it to
//   the client that created the window);
// - ping: sends _NET_WM_PING the same way and waits, at most 5 s, for the window's answer on
//   the root window; fails when none comes.
// Usage: kovane-test-wmclose WINDOW_ID [close|ping]
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool AwaitPong(Display* d, Window window, long stamp) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.window == DefaultRootWindow(d) &&
          e.xclient.data.l[1] == stamp && static_cast<Window>(e.xclient.data.l[2]) == window)
        return true;
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, 100);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ping = argc == 3 && std::strcmp(argv[2], "ping") == 0;
  if (argc < 2 || argc > 3 || (argc == 3 && !ping && std::strcmp(argv[2], "close") != 0)) {
    std::fprintf(stderr, "usage: kovane-test-wmclose WINDOW_ID [close|ping]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "kovane-test-wmclose: no display\n");
    return 1;
  }
  const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  // The answer to a ping goes to the root with SubstructureNotify, which this selects first.
  if (ping) XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  const long stamp = 4242;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] =
      static_cast<long>(XInternAtom(d, ping ? "_NET_WM_PING" : "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = ping ? stamp : CurrentTime;
  e.xclient.data.l[2] = static_cast<long>(window);
  const Status sent = XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  const bool ok = sent && (!ping || AwaitPong(d, window, stamp));
  if (ping && !ok) std::fprintf(stderr, "kovane-test-wmclose: no answer to the ping\n");
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
