// The pointer a fullscreen board shows: none.
#pragma once
#include <X11/Xlib.h>

namespace hosts::x11 {

// A cursor of one transparent pixel for `window`'s screen, made with the core protocol's
// CreateCursor request alone. XCreatePixmapCursor would first load libXcursor (and with it
// libXrender and libXfixes) to look for a themed cursor that might stand in for the bitmap;
// a blank pointer needs no theme. The caller frees it with XFreeCursor.
Cursor MakeBlankCursor(Display* display, ::Window window);

}  // namespace hosts::x11
