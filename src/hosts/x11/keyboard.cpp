// Keys, modifiers and typed text on the board's X11 window.
#include "hosts/x11/keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "text/codepage.h"
#include "hosts/x11/keysym_chars.h"
#include "hosts/xlib/compose_table.h"

namespace hosts::x11 {

Keyboard::~Keyboard() {
  if (ic_) XDestroyIC(ic_);
  if (im_) XCloseIM(im_);
}

long Keyboard::Open(Display* display, ::Window window, const std::string& own_table) {
  display_ = display;
  window_ = window;
  // Held keys repeat as presses alone, without a release between them, so that a held key
  // can be told from a new press (Alt+Enter toggles once).
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  ReadKeyNames();
  if (own_table.empty() || xlib::NamesInputMethod(std::getenv("XMODIFIERS")) ||
      !composer_.LoadFile(own_table))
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
// window of SDL's opened it, where the keyboard does not compose itself: the locale is set
// from the environment for the opening only, so that the rest of the program keeps the C
// locale it runs in.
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
  if (composer_.loaded()) return Compose(event);
  // A key taken into a sequence: the character the sequence makes is typed on it. Read first:
  // the key that ends a sequence comes out of the filter with its key code put to 0.
  const bool key = event.type == KeyPress && event.xkey.keycode != 0;
  const uint8_t scan = key ? roles_[event.xkey.keycode].scan : 0;
  if (!XFilterEvent(&event, None)) return false;
  if (key) last_scan_ = scan;
  return true;
}

// As Xlib's local input method does it: the key, by the keysym of the core lookup, is looked
// up in the sequence under way; a key that ends one is put back as a key of code 0, to be
// read next, whose Press types the sequence's text.
bool Keyboard::Compose(XEvent& event) {
  if (event.type != KeyPress || event.xkey.keycode == 0) return false;
  KeySym sym = NoSymbol;
  char ignored[8];
  XLookupString(&event.xkey, ignored, sizeof ignored, &sym, nullptr);
  const Composer::Step step = composer_.Press(sym, &composed_);
  if (step == Composer::Step::kNotMine) return false;
  last_scan_ = roles_[event.xkey.keycode].scan;
  if (step == Composer::Step::kText) {
    event.xkey.keycode = 0;
    XPutBackEvent(display_, &event);
  }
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
  if (key != 0) {  // 0: the text of a sequence just completed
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
  if (ic_) {
    KeySym sym = NoSymbol;
    Status status = 0;
    const int n = Xutf8LookupString(ic_, &event, typed.text, sizeof typed.text - 1, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth) typed.length = n;
  } else if (key == 0) {
    if (composed_.size() < sizeof typed.text) {
      composed_.copy(typed.text, composed_.size());
      typed.length = static_cast<int>(composed_.size());
    }
    composed_.clear();
  } else {
    LookUpText(event, &typed);
  }
  return typed;
}

// Without an input method, the text as Xutf8LookupString makes it: the core lookup's ASCII
// and control characters as they are, any other key's keysym as its character.
void Keyboard::LookUpText(XKeyEvent& event, Typed* typed) const {
  KeySym sym = NoSymbol;
  char bytes[16];
  const int n = XLookupString(&event, bytes, sizeof bytes, &sym, nullptr);
  if (n == 0 || (n == 1 && sym > 0x7F && sym < 0xFF00)) {
    if (const char32_t ch = CharacterOfKeysym(sym))
      typed->length = text::EncodeUtf8(ch, typed->text);
    return;
  }
  // A key rebound to a string (XRebindKeysym) gives Latin-1.
  for (int i = 0; i < n && typed->length + 2 < static_cast<int>(sizeof typed->text); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      typed->text[typed->length++] = static_cast<char>(c);
    } else {
      typed->text[typed->length++] = static_cast<char>(0xC0 | (c >> 6));
      typed->text[typed->length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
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
