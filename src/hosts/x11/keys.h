// X11 key events as the BIOS would have delivered them: key codes with the scan code in the
// high byte and the character in the low byte, and the shift byte. Keys are known by their
// XKB key names (the physical key, whatever the layout) and by the keysym of their first
// level (what the layout puts on them), so that the codes are those the SDL host gave.
#pragma once
#include <X11/X.h>

#include <cstdint>

namespace hosts::x11 {

// What a physical key is to the board, from its XKB name (four characters, not necessarily
// terminated, as XkbKeyNameRec holds them).
struct KeyRole {
  uint8_t scan = 0;     // BIOS scan code (set 1) of the key, for characters typed on it
  bool keypad = false;  // a keypad key with a second meaning while Num Lock is off
  enum class Modifier : uint8_t { kNone, kLeftShift, kRightShift, kCtrl, kAlt };
  Modifier modifier = Modifier::kNone;
};
KeyRole RoleOfKeyName(const char name[4]);

// The modifiers as the board sees them.
struct Mods {
  bool left_shift = false, right_shift = false, ctrl = false, alt = false;
  bool num_lock = false, caps_lock = false;
  bool shift() const { return left_shift || right_shift; }
};

// The code of a key that gives no typed character (Enter, Esc, the function and cursor keys,
// Ctrl+letter), or 0 when the key is left to the text it types, or has no code. `level0` is
// the keysym of the key's first level in the current group.
uint16_t CodeOfKeyDown(KeySym level0, const KeyRole& key, const Mods& mods);

// The key codes typed text gives the console, at most `capacity`: each character its code-page
// byte, with `scan` on the first only (an input method may commit several characters at once,
// and only the first was typed on the key just pressed). A character the code page lacks is
// dropped, and so are control characters. Returns how many codes were written.
int CodesOfText(const char* utf8, int length, uint8_t scan, uint16_t* codes, int capacity);

// The BIOS shift byte: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 5 Num Lock,
// 6 Caps Lock.
uint8_t ShiftByteOf(const Mods& mods);

}  // namespace hosts::x11
