// The window manager's messages to the window, handed on to SDL. A ClientMessage sent with an
// empty event mask (WM_DELETE_WINDOW when the close button is pressed) goes to the client that
// created the window: the first stage's connection, not SDL's. A thread of its own, the only
// user of that connection after the hand-over, sends each WM_PROTOCOLS message on to the
// window with StructureNotifyMask, which SDL's connection selects (and this one no longer
// does), so that SDL raises its close event exactly as for a window of its own.
#pragma once
#include <X11/Xlib.h>

#include <thread>

namespace platform::x11 {

class ProtocolRelay {
 public:
  ProtocolRelay() = default;
  ~ProtocolRelay() { Stop(); }
  ProtocolRelay(const ProtocolRelay&) = delete;
  ProtocolRelay& operator=(const ProtocolRelay&) = delete;

  // From here on only the relay's thread uses the connection, until Stop. False when the
  // thread cannot be started.
  bool Start(Display* display, Window window);
  // Ends the thread and gives the connection back to the caller's thread.
  void Stop();

 private:
  void Run();

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom protocols_ = None;
  int stop_fd_ = -1;  // an eventfd written by Stop
  std::thread thread_;
};

}  // namespace platform::x11
