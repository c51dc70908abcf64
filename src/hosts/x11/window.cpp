#include "hosts/x11/window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/program_path.h"
#include "hosts/picture/view.h"
#include "hosts/x11/blank_cursor.h"

namespace hosts::x11 {
namespace {

struct Bounds {
  int x = 0, y = 0, w = 0, h = 0;
};

// Every atom the window names, asked for in one round trip where one each would take a dozen
// before the first picture.
enum AtomName {
  kWorkarea,
  kWmName,
  kUtf8String,
  kWmPid,
  kWindowType,
  kWindowTypeNormal,
  kBypassCompositor,
  kWmProtocols,
  kWmDelete,
  kWmPing,
  kWmState,
  kWmStateFullscreen,
  kAtomCount
};
struct Atoms {
  Atom of[kAtomCount] = {};
  Atom operator[](AtomName name) const { return of[name]; }
};

Atoms InternAtoms(Display* d) {
  static const char* const kNames[kAtomCount] = {"_NET_WORKAREA",
                                                 "_NET_WM_NAME",
                                                 "UTF8_STRING",
                                                 "_NET_WM_PID",
                                                 "_NET_WM_WINDOW_TYPE",
                                                 "_NET_WM_WINDOW_TYPE_NORMAL",
                                                 "_NET_WM_BYPASS_COMPOSITOR",
                                                 "WM_PROTOCOLS",
                                                 "WM_DELETE_WINDOW",
                                                 "_NET_WM_PING",
                                                 "_NET_WM_STATE",
                                                 "_NET_WM_STATE_FULLSCREEN"};
  Atoms atoms;
  XInternAtoms(d, const_cast<char**>(kNames), kAtomCount, False, atoms.of);
  return atoms;
}

// SDL's display 0 is the screen here. (With several monitors SDL would take the first XRandR
// output instead; this host does not link XRandR, so a multi-monitor screen gets its window
// centred on the whole screen.)
Bounds DisplayBounds(Display* d) {
  return {0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

// As SDL 2.26 reckons a display's usable area: the root's _NET_WORKAREA (its first desktop)
// cut to the display when the property is there, else the whole display.
Bounds UsableBounds(Display* d, const Atoms& atoms) {
  const Bounds screen = DisplayBounds(d);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d, DefaultRootWindow(d), atoms[kWorkarea], 0, 4, False,
                                        XA_CARDINAL, &type, &format, &items, &left, &data);
  Bounds usable = screen;
  if (status == Success && format == 32 && items >= 4) {
    const long* p = reinterpret_cast<const long*>(data);
    const int x0 = std::max(screen.x, static_cast<int>(p[0]));
    const int y0 = std::max(screen.y, static_cast<int>(p[1]));
    const int x1 = std::min(screen.x + screen.w, static_cast<int>(p[0] + p[2]));
    const int y1 = std::min(screen.y + screen.h, static_cast<int>(p[1] + p[3]));
    usable = (x1 > x0 && y1 > y0) ? Bounds{x0, y0, x1 - x0, y1 - y0} : Bounds{};
  }
  if (data) XFree(data);
  return usable;
}

// The picture is drawn as 32-bit words in the host's byte order straight into the image.
bool DrawableVisual(Display* d, Visual* visual, int depth) {
  if (visual->c_class != TrueColor || (depth != 24 && depth != 32)) return false;
  int formats = 0;
  XPixmapFormatValues* f = XListPixmapFormats(d, &formats);
  bool bpp32 = false;
  for (int i = 0; i < formats; ++i)
    if (f[i].depth == depth) bpp32 = f[i].bits_per_pixel == 32;
  if (f) XFree(f);
  const uint32_t probe = 1;
  const bool host_lsb = *reinterpret_cast<const unsigned char*>(&probe) == 1;
  return bpp32 && (ImageByteOrder(d) == LSBFirst) == host_lsb;
}

// The class SDL 2.26 gives its windows: SDL_VIDEO_X11_WMCLASS, else the executable's name.
std::string ClassName() {
  if (const char* named = std::getenv("SDL_VIDEO_X11_WMCLASS"); named && *named) return named;
  const std::string path = machine::ProgramPath();
  if (path.empty()) return "SDL_App";
  return path.substr(path.rfind('/') + 1);  // npos + 1: the whole path
}

void SetAtoms(Display* d, Window w, Atom property, const Atom* atoms, int n) {
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms), n);
}

void SetCardinal(Display* d, Window w, Atom property, long value) {
  XChangeProperty(d, w, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

// The window manager keeps a window that is not resizable at this size: minimum and maximum.
void SetSizeHints(Display* d, Window w, int x, int y, int width, int height) {
  XSizeHints* size = XAllocSizeHints();
  size->flags = PMinSize | PMaxSize | USPosition;
  size->min_width = size->max_width = width;
  size->min_height = size->max_height = height;
  size->x = x;
  size->y = y;
  XSetWMNormalHints(d, w, size);
  XFree(size);
}

// What SDL's X11_CreateWindow sets that a window manager or a test looks at.
void SetProperties(Display* d, Window w, const Atoms& atoms, const machine::WindowOptions& o, int x,
                   int y, int width, int height) {
  static const char kTitle[] = "KOVANE";
  XStoreName(d, w, kTitle);
  XChangeProperty(d, w, atoms[kWmName], atoms[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kTitle), sizeof kTitle - 1);
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint;
  wm->input = True;
  std::string name = ClassName();
  XClassHint* cls = XAllocClassHint();
  cls->res_name = name.data();
  cls->res_class = name.data();
  XSetWMProperties(d, w, nullptr, nullptr, nullptr, 0, nullptr, wm, cls);
  SetSizeHints(d, w, x, y, width, height);
  XFree(wm);
  XFree(cls);
  SetCardinal(d, w, atoms[kWmPid], static_cast<long>(::getpid()));
  const Atom normal = atoms[kWindowTypeNormal];
  SetAtoms(d, w, atoms[kWindowType], &normal, 1);
  SetCardinal(d, w, atoms[kBypassCompositor], 1);
  const Atom protocols[] = {atoms[kWmDelete], atoms[kWmPing]};
  SetAtoms(d, w, atoms[kWmProtocols], protocols, 2);  // as XSetWMProtocols sets it
  if (o.fullscreen) {
    const Atom full = atoms[kWmStateFullscreen];
    SetAtoms(d, w, atoms[kWmState], &full, 1);
  }
}

}  // namespace

BoardWindow::~BoardWindow() {
  if (blank_) XFreeCursor(display_, blank_);
}

bool BoardWindow::Open(Display* d, const machine::WindowOptions& o, long events) {
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  if (!DrawableVisual(d, visual, depth)) return false;
  const Atoms atoms = InternAtoms(d);
  const Bounds usable = UsableBounds(d, atoms);
  const Bounds display = DisplayBounds(d);
  const int scale = picture::FitScale(o.scale, {usable.w, usable.h}, o.rotate);
  const picture::Size turned = picture::TurnedSize(o.rotate);
  const int ww = turned.w * scale, wh = turned.h * scale;
  Bounds place{display.x + (display.w - ww) / 2, display.y + (display.h - wh) / 2, ww, wh};
  if (o.fullscreen) place = display;
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(d, screen);
  a.border_pixel = 0;
  a.backing_store = NotUseful;
  a.colormap = DefaultColormap(d, screen);
  a.event_mask = events | ExposureMask | StructureNotifyMask;
  const Window w =
      XCreateWindow(d, RootWindow(d, screen), place.x, place.y, static_cast<unsigned>(place.w),
                    static_cast<unsigned>(place.h), 0, depth, InputOutput, visual,
                    CWBackPixel | CWBorderPixel | CWBackingStore | CWColormap | CWEventMask, &a);
  if (!w) return false;
  SetProperties(d, w, atoms, o, place.x, place.y, place.w, place.h);
  display_ = d;
  window_ = w;
  visual_ = visual;
  depth_ = depth;
  size_ = {place.w, place.h};
  windowed_ = {ww, wh};
  fullscreen_ = o.fullscreen;
  protocols_ = atoms[kWmProtocols];
  delete_ = atoms[kWmDelete];
  ping_ = atoms[kWmPing];
  state_ = atoms[kWmState];
  state_fullscreen_ = atoms[kWmStateFullscreen];
  if (fullscreen_) SetCursorHidden(true);
  XMapWindow(d, w);
  XFlush(d);
  return true;
}

bool BoardWindow::Configured(const XConfigureEvent& e) {
  if (e.window != window_ || (e.width == size_.w && e.height == size_.h)) return false;
  size_ = {e.width, e.height};
  return true;
}

bool BoardWindow::CloseAsked(const XClientMessageEvent& e) {
  if (e.window != window_ || e.message_type != protocols_ || e.format != 32) return false;
  const Atom what = static_cast<Atom>(e.data.l[0]);
  if (what == ping_) {  // answered at once, from the one thread that reads the connection
    XEvent reply{};
    reply.xclient = e;
    const Window root = DefaultRootWindow(display_);
    reply.xclient.window = root;
    XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    XFlush(display_);
    return false;
  }
  return what == delete_;
}

void BoardWindow::Place(int x, int y, int w, int h) {
  SetSizeHints(display_, window_, x, y, w, h);
  XMoveResizeWindow(display_, window_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

// As a window manager is asked to (EWMH): a _NET_WM_STATE message to the root window.
void BoardWindow::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = state_;
  e.xclient.format = 32;
  e.xclient.data.l[0] = fullscreen_ ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
  e.xclient.data.l[1] = static_cast<long>(state_fullscreen_);
  e.xclient.data.l[3] = 1;  // a normal application
  const Window root = DefaultRootWindow(display_);
  XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  const Bounds display = DisplayBounds(display_);
  if (fullscreen_) Place(display.x, display.y, display.w, display.h);
  else
    Place(display.x + (display.w - windowed_.w) / 2, display.y + (display.h - windowed_.h) / 2,
          windowed_.w, windowed_.h);
  SetCursorHidden(fullscreen_);
  XFlush(display_);
}

// No pointer over a fullscreen board; the parent's in a window.
void BoardWindow::SetCursorHidden(bool hidden) {
  if (!hidden) {
    XUndefineCursor(display_, window_);
    return;
  }
  if (!blank_) blank_ = MakeBlankCursor(display_, window_);
  XDefineCursor(display_, window_, blank_);
}

}  // namespace hosts::x11
