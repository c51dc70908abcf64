// Keys, modifiers and typed text on the board's X11 window.
#include "hosts/x11/keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <string>

namespace hosts::x11 {

Keyboard::~Keyboard() {
  if (ic_) XDestroyIC(ic_);
  if (im_) XCloseIM(im_);
}

long Keyboard::Open(Display* display, ::Window window) {
  display_ = display;
  window_ = window;
  // Held keys repeat as presses alone, without a release between them, so that a held key
  // can be told from a new press (Alt+Enter toggles once).
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  ReadKeyNames();
  OpenInputMethod();
  long events = 0;
  if (ic_ && XGetICValues(ic_, XNFilterEvents, &events, nullptr) != nullptr) events = 0;
  return events;
}

// The physical keys by their XKB names; without the extension no key has a role, and the
// keys still work by their keysyms (the keypad then only as Num Lock gives it).
void Keyboard::ReadKeyNames() {
  for (x11::KeyRole& r : roles_) r = {};
  num_lock_mask_ = XkbKeysymToModifiers(display_, XK_Num_Lock);
  XkbDescPtr keyboard = XkbGetMap(display_, 0, XkbUseCoreKbd);
  if (!keyboard) return;
  if (XkbGetNames(display_, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
      keyboard->names->keys) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && code < 256; ++code)
      roles_[code] = x11::RoleOfKeyName(keyboard->names->keys[code].name);
  }
  XkbFreeKeyboard(keyboard, 0, True);
}

// The input method of the user's locale, with its Compose table (see compose_table.h), as a
// window of SDL's opened it: the locale is set from the environment for the opening only,
// so that the rest of the program keeps the C locale it runs in.
void Keyboard::OpenInputMethod() {
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = was ? was : "C";
  std::setlocale(LC_CTYPE, "");
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  if (!im_) return;
  ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                  XNFocusWindow, window_, nullptr);
  if (ic_) return;
  XCloseIM(im_);
  im_ = nullptr;
}

bool Keyboard::Filter(XEvent& event) {
  if (!XFilterEvent(&event, None)) return false;
  // A key taken into a sequence: the character the sequence makes is typed on it.
  if (event.type == KeyPress && event.xkey.keycode != 0)
    last_scan_ = roles_[event.xkey.keycode].scan;
  return true;
}

// One round trip: the locks as they stand now (a Num Lock just pressed has toggled).
void Keyboard::ReadLocks() {
  XkbStateRec state;
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return;
  mods_.caps_lock = (state.locked_mods & LockMask) != 0;
  mods_.num_lock = num_lock_mask_ && (state.locked_mods & num_lock_mask_) != 0;
}

void Keyboard::Hold(KeyCode key, bool down) {
  held_[key] = down;
  x11::Mods m = mods_;
  m.left_shift = m.right_shift = m.ctrl = m.alt = false;
  for (int code = 0; code < 256; ++code) {
    if (!held_[code]) continue;
    switch (roles_[code].modifier) {
      case x11::KeyRole::Modifier::kLeftShift: m.left_shift = true; break;
      case x11::KeyRole::Modifier::kRightShift: m.right_shift = true; break;
      case x11::KeyRole::Modifier::kCtrl: m.ctrl = true; break;
      case x11::KeyRole::Modifier::kAlt: m.alt = true; break;
      case x11::KeyRole::Modifier::kNone: break;
    }
  }
  mods_ = m;
}

Keyboard::Typed Keyboard::Press(XKeyEvent& event) {
  Typed typed;
  const KeyCode key = static_cast<KeyCode>(event.keycode);
  if (key != 0) {  // 0: the input method's text for a sequence it completed
    const bool repeat = held_[key];
    Hold(key, true);
    ReadLocks();
    const KeySym level0 =
        XkbKeycodeToKeysym(display_, key, static_cast<int>(XkbGroupForCoreState(event.state)), 0);
    if (level0 == XK_Return && mods_.alt) {
      typed.fullscreen = !repeat;
      last_scan_ = 0;
      return typed;
    }
    typed.code = x11::CodeOfKeyDown(level0, roles_[key], mods_);
    if (typed.code) {
      last_scan_ = 0;
      return typed;
    }
    last_scan_ = roles_[key].scan;
  }
  typed.scan = last_scan_;
  KeySym sym = NoSymbol;
  if (ic_) {
    Status status = 0;
    const int n = Xutf8LookupString(ic_, &event, typed.text, sizeof typed.text - 1, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth) typed.length = n;
    return typed;
  }
  // No input method: the core lookup's Latin-1, as UTF-8.
  char latin1[16];
  const int n = XLookupString(&event, latin1, sizeof latin1, &sym, nullptr);
  for (int i = 0; i < n && typed.length + 2 < static_cast<int>(sizeof typed.text); ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    if (c < 0x80) {
      typed.text[typed.length++] = static_cast<char>(c);
    } else {
      typed.text[typed.length++] = static_cast<char>(0xC0 | (c >> 6));
      typed.text[typed.length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return typed;
}

void Keyboard::Release(const XKeyEvent& event) {
  if (event.keycode == 0) return;
  Hold(static_cast<KeyCode>(event.keycode), false);
  ReadLocks();
}

void Keyboard::TakeFocus() {
  if (ic_) XSetICFocus(ic_);
  char keys[32];
  XQueryKeymap(display_, keys);
  for (int code = 0; code < 256; ++code) held_[code] = (keys[code / 8] >> (code % 8)) & 1;
  Hold(0, false);
  ReadLocks();
}

void Keyboard::LoseFocus() {
  if (ic_) XUnsetICFocus(ic_);
  for (bool& h : held_) h = false;
  Hold(0, false);
}

void Keyboard::MappingChanged(XMappingEvent& event) {
  XRefreshKeyboardMapping(&event);
  if (event.request == MappingKeyboard || event.request == MappingModifier) ReadKeyNames();
}

}  // namespace hosts::x11
