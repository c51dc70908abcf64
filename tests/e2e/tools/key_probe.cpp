// The window's keyboard alone, for the key tests (tests/e2e/keys_xvfb.sh): a window that takes
// keys through the board's Keyboard, exactly as the window host does, and prints what the
// console would be given, one line per key handed to the console side:
//   mode composer|input-method    first, how typed text is put together
//   ready                         the window is up and has the focus
//   press CODE...                 a key's codes (hex, scan in the high byte), maybe none
//   fullscreen                    Alt+Enter
//   shift XX                      the shift byte, when it changes
// A second window, "kovane-key-probe-away", is there to take the focus away. Esc ends it.
// Usage: kovane-test-keyprobe   (DISPLAY, XMODIFIERS and the locale as the board would see them)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

#include "hosts/x11/keyboard.h"
#include "hosts/x11/keys.h"
#include "hosts/xlib/compose_table.h"

namespace {

::Window MakeWindow(Display* display, const char* name, int x) {
  const ::Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, 200, 100, 0, 0,
                                         WhitePixel(display, DefaultScreen(display)));
  XStoreName(display, w, name);
  XSelectInput(display, w, StructureNotifyMask);
  XMapWindow(display, w);
  for (XEvent e;;) {
    XWindowEvent(display, w, StructureNotifyMask, &e);
    if (e.type == MapNotify) return w;
  }
}

void PrintPress(const hosts::x11::Keyboard::Typed& typed) {
  if (typed.fullscreen) {
    std::printf("fullscreen\n");
    return;
  }
  uint16_t codes[sizeof typed.text];
  int n = 0;
  if (typed.code) codes[n++] = typed.code;
  else n = hosts::x11::CodesOfText(typed.text, typed.length, typed.scan, codes, sizeof typed.text);
  std::printf("press");
  for (int i = 0; i < n; ++i) std::printf(" %04X", codes[i]);
  std::printf("\n");
}

}  // namespace

int main() {
  const std::string table = hosts::xlib::PreferOwnComposeTable();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "kovane-test-keyprobe: no display\n");
    return 1;
  }
  const ::Window away = MakeWindow(display, "kovane-key-probe-away", 300);
  const ::Window window = MakeWindow(display, "kovane-key-probe", 0);
  (void)away;
  hosts::x11::Keyboard keyboard;
  const long more = keyboard.Open(display, window, table);
  XSelectInput(display, window,
               KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask | more);
  std::printf("mode %s\n", keyboard.composes_itself() ? "composer" : "input-method");
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  uint8_t shift = keyboard.ShiftByte();
  bool ready = false;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (keyboard.Filter(event)) continue;
    switch (event.type) {
      case KeyPress: {
        const hosts::x11::Keyboard::Typed typed = keyboard.Press(event.xkey);
        PrintPress(typed);
        if (typed.code == 0x011B) {
          std::fflush(stdout);
          XCloseDisplay(display);
          return 0;
        }
        break;
      }
      case KeyRelease: keyboard.Release(event.xkey); break;
      case FocusIn:
        keyboard.TakeFocus();
        if (!ready) std::printf("ready\n");
        ready = true;
        break;
      case FocusOut: keyboard.LoseFocus(); break;
      case MappingNotify: keyboard.MappingChanged(event.xmapping); break;
      default: break;
    }
    if (keyboard.ShiftByte() != shift) {
      shift = keyboard.ShiftByte();
      std::printf("shift %02X\n", shift);
    }
    std::fflush(stdout);
  }
}
