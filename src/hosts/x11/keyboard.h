// The board's keyboard on X11: the physical keys known by their XKB names, the modifiers held
// and locked, and typed text. Where Xlib's input method would do nothing but compose dead keys
// and Compose sequences from the board's own table (no input method named in XMODIFIERS, the
// table handed to Xlib: see compose_table.h), the keyboard composes from that table itself
// and opens none, which spares the locale's files and Xlib's input method code; otherwise
// text comes through the input method (Xutf8LookupString).
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "hosts/x11/composer.h"
#include "hosts/x11/keys.h"

namespace hosts::x11 {

class Keyboard {
 public:
  Keyboard() = default;
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Reads the keyboard's key names and opens the input method for the window, or composes
  // itself from own_table: the path of the board's table when Xlib was handed it, else "".
  // Returns the events the input method needs selected on the window besides the keys.
  long Open(Display* display, ::Window window, const std::string& own_table);

  // True when the input method (or the keyboard's composer) took the event: part of a dead-key
  // or Compose sequence; the caller then does nothing more with it. A key that ends a sequence
  // comes back as a key event of key code 0, whose Press gives the sequence's text.
  bool Filter(XEvent& event);
  bool composes_itself() const { return composer_.loaded(); }

  struct Typed {
    bool fullscreen = false;  // Alt+Enter: the window goes into or out of fullscreen
    uint16_t code = 0;        // a key that types no character (x11::CodeOfKeyDown)
    uint8_t scan = 0;         // the scan code of the key the text was typed on
    int length = 0;           // UTF-8 text typed, in text
    char text[64] = {};
  };
  // A key pressed (or the input method's text for it).
  Typed Press(XKeyEvent& event);
  void Release(const XKeyEvent& event);
  // Focus: keys held are let go when it leaves, and looked at again when it comes back.
  void TakeFocus();
  void LoseFocus();
  // The keyboard's mapping changed (another layout).
  void MappingChanged(XMappingEvent& event);

  // The shift byte as it stands.
  uint8_t ShiftByte() const { return x11::ShiftByteOf(mods_); }

 private:
  void ReadKeyNames();
  void ReadLocks();
  void Hold(KeyCode key, bool down);
  void OpenInputMethod();
  bool Compose(XEvent& event);
  void LookUpText(XKeyEvent& event, Typed* typed) const;

  Display* display_ = nullptr;
  ::Window window_ = 0;
  x11::KeyRole roles_[256];
  x11::Mods mods_;
  bool held_[256] = {};
  unsigned num_lock_mask_ = 0;
  uint8_t last_scan_ = 0;  // of the key pressed last: the scan of a character composed on it
  XIM im_ = nullptr;
  XIC ic_ = nullptr;
  Composer composer_;     // without an input method
  std::string composed_;  // the text of the sequence the composer ended last
};

}  // namespace hosts::x11
