#include "hosts/x11/blank_cursor.h"

#include <X11/Xlibint.h>

namespace hosts::x11 {
namespace {

// A bitmap of one pixel, by the core request alone: Xlib's XCreatePixmap, for a pixmap of
// depth 1, hands it to libXcursor, loading it, in case it becomes a cursor. The pixel is
// whatever the server had there (it is cleared below).
Pixmap MakeOnePixelBitmap(Display* dpy, ::Window window) {  // GetReq names the display dpy
  LockDisplay(dpy);
  xCreatePixmapReq* req = nullptr;
  GetReq(CreatePixmap, req);
  const Pixmap pixmap = XAllocID(dpy);
  req->depth = 1;
  req->pid = static_cast<CARD32>(pixmap);
  req->drawable = static_cast<CARD32>(window);
  req->width = req->height = 1;
  UnlockDisplay(dpy);
  SyncHandle();
  return pixmap;
}

Cursor MakeCursor(Display* dpy, Pixmap source, Pixmap mask) {
  LockDisplay(dpy);
  xCreateCursorReq* req = nullptr;
  GetReq(CreateCursor, req);
  const Cursor cursor = XAllocID(dpy);
  req->cid = static_cast<CARD32>(cursor);
  req->source = static_cast<CARD32>(source);
  req->mask = static_cast<CARD32>(mask);
  // Black on black, the hot spot at the corner: nothing of it is drawn.
  req->foreRed = req->foreGreen = req->foreBlue = 0;
  req->backRed = req->backGreen = req->backBlue = 0;
  req->x = req->y = 0;
  UnlockDisplay(dpy);
  SyncHandle();
  return cursor;
}

}  // namespace

Cursor MakeBlankCursor(Display* display, ::Window window) {
  const Pixmap empty = MakeOnePixelBitmap(display, window);
  // A mask of 0: the pixel is not drawn.
  XGCValues values{};
  values.foreground = 0;
  const GC gc = XCreateGC(display, empty, GCForeground, &values);
  XFillRectangle(display, empty, gc, 0, 0, 1, 1);
  XFreeGC(display, gc);
  const Cursor cursor = MakeCursor(display, empty, empty);
  XFreePixmap(display, empty);  // the server keeps what the cursor needs of it
  return cursor;
}

}  // namespace hosts::x11
