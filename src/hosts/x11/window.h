// The board's X11 window: the size, place and window-manager properties a window of SDL 2.26
// had for the same options (class, title, not resizable, fullscreen by _NET_WM_STATE, the
// close button and the window manager's ping), and going into and out of fullscreen.
#pragma once
#include <X11/Xlib.h>

#include "machine/host.h"
#include "hosts/picture/view.h"

namespace hosts::x11 {

class BoardWindow {
 public:
  BoardWindow() = default;
  ~BoardWindow();
  BoardWindow(const BoardWindow&) = delete;
  BoardWindow& operator=(const BoardWindow&) = delete;

  // Creates and maps the window on an open display, selecting `events` (and what the window
  // itself needs), and flushes; does not wait for the server. False, with nothing created,
  // when the display's default visual is not one the picture can be drawn in (32-bit
  // TrueColor pixels in this machine's byte order).
  bool Open(Display* display, const machine::WindowOptions& options, long events);

  Display* display() const { return display_; }
  ::Window id() const { return window_; }
  Visual* visual() const { return visual_; }
  int depth() const { return depth_; }
  // The window's size as the server last reported it (ConfigureNotify, see Configured).
  picture::Size size() const { return size_; }
  bool fullscreen() const { return fullscreen_; }

  // A ConfigureNotify of this window: true when its size changed.
  bool Configured(const XConfigureEvent& e);
  // Fullscreen on the whole screen, or back to the windowed size, centred. The window is
  // moved and sized to it here as well, because without a window manager (an X server
  // started for this program alone, as a kiosk often is) nobody else would do it.
  void ToggleFullscreen();
  // A WM_PROTOCOLS message: the close button (true) or a ping, answered here.
  bool CloseAsked(const XClientMessageEvent& e);

 private:
  void Place(int x, int y, int w, int h);
  void SetCursorHidden(bool hidden);

  Display* display_ = nullptr;
  ::Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  picture::Size size_;
  picture::Size windowed_;  // out of fullscreen
  bool fullscreen_ = false;
  Cursor blank_ = 0;
  Atom protocols_ = 0, delete_ = 0, ping_ = 0, state_ = 0, state_fullscreen_ = 0;
};

}  // namespace hosts::x11
