// The window as the first stage puts it up with plain Xlib, before SDL is loaded: the same
// size, place and window-manager properties as SDL 2.26's own X11 window for the same options,
// so that SDL can take it over (SDL_CreateWindowFrom) with nothing to change.
#pragma once
#include <X11/Xlib.h>

#include "machine/host.h"

namespace platform::x11 {

struct FirstWindow {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int width = 0, height = 0;                    // as created (the display's size when fullscreen)
  int windowed_width = 0, windowed_height = 0;  // out of fullscreen
};

// Creates and maps the window on an open display, selecting Exposure and StructureNotify on
// this connection, and flushes; does not wait for the server. False, with nothing created,
// when the display's default visual is not one the first picture can be drawn in (then SDL
// opens the window itself).
bool OpenFirstWindow(Display* display, const WindowOptions& options, FirstWindow* out);

}  // namespace platform::x11
