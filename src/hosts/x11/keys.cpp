// The key tables of the X11 host.
#include "hosts/x11/keys.h"

#include <X11/keysym.h>

#include <cstring>

#include "text/codepage.h"
#include "machine/machine.h"

namespace hosts::x11 {
namespace {

struct NamedKey {
  char name[5];  // XKB key name
  KeyRole role;
};
// The typing keys of a PC keyboard, the keypad and the modifiers. Characters come from the
// layout (through the input method or the keyboard's composer); only the scan code is taken
// from here.
constexpr NamedKey kKeys[] = {
    {"AC01", {0x1E}},
    {"AB05", {0x30}},
    {"AB03", {0x2E}},
    {"AC03", {0x20}},
    {"AD03", {0x12}},
    {"AC04", {0x21}},
    {"AC05", {0x22}},
    {"AC06", {0x23}},
    {"AD08", {0x17}},
    {"AC07", {0x24}},
    {"AC08", {0x25}},
    {"AC09", {0x26}},
    {"AB07", {0x32}},
    {"AB06", {0x31}},
    {"AD09", {0x18}},
    {"AD10", {0x19}},
    {"AD01", {0x10}},
    {"AD04", {0x13}},
    {"AC02", {0x1F}},
    {"AD05", {0x14}},
    {"AD07", {0x16}},
    {"AB04", {0x2F}},
    {"AD02", {0x11}},
    {"AB02", {0x2D}},
    {"AD06", {0x15}},
    {"AB01", {0x2C}},  // A to Z
    {"AE01", {0x02}},
    {"AE02", {0x03}},
    {"AE03", {0x04}},
    {"AE04", {0x05}},
    {"AE05", {0x06}},
    {"AE06", {0x07}},
    {"AE07", {0x08}},
    {"AE08", {0x09}},
    {"AE09", {0x0A}},
    {"AE10", {0x0B}},
    {"AE11", {0x0C}},
    {"AE12", {0x0D}},  // 1 to 0, minus, equals
    {"AD11", {0x1A}},
    {"AD12", {0x1B}},
    {"BKSL", {0x2B}},
    {"LSGT", {0x56}},
    {"AC10", {0x27}},
    {"AC11", {0x28}},
    {"TLDE", {0x29}},
    {"AB08", {0x33}},
    {"AB09", {0x34}},
    {"AB10", {0x35}},
    {"SPCE", {0x39}},
    {"KPMU", {0x37}},
    {"KPSU", {0x4A}},
    {"KPAD", {0x4E}},
    {"KPDV", {0x35}},
    {"KP7", {0x47, true}},
    {"KP8", {0x48, true}},
    {"KP9", {0x49, true}},
    {"KP4", {0x4B, true}},
    {"KP5", {0x4C, true}},
    {"KP6", {0x4D, true}},
    {"KP1", {0x4F, true}},
    {"KP2", {0x50, true}},
    {"KP3", {0x51, true}},
    {"KP0", {0x52, true}},
    {"KPDL", {0x53, true}},
    {"LFSH", {0, false, KeyRole::Modifier::kLeftShift}},
    {"RTSH", {0, false, KeyRole::Modifier::kRightShift}},
    {"LCTL", {0, false, KeyRole::Modifier::kCtrl}},
    {"RCTL", {0, false, KeyRole::Modifier::kCtrl}},
    {"LALT", {0, false, KeyRole::Modifier::kAlt}},
    {"RALT", {0, false, KeyRole::Modifier::kAlt}},
};

struct CodeEntry {
  KeySym key;
  uint16_t code;  // (scan << 8) | character
};
// Keys that type no character of their own.
constexpr CodeEntry kControlKeys[] = {
    {XK_Return, 0x1C0D}, {XK_KP_Enter, 0x1C0D}, {XK_Escape, 0x011B}, {XK_BackSpace, 0x0E08},
    {XK_Tab, 0x0F09},    {XK_Up, 0x4800},       {XK_Down, 0x5000},   {XK_Left, 0x4B00},
    {XK_Right, 0x4D00},  {XK_Home, 0x4700},     {XK_End, 0x4F00},    {XK_Prior, 0x4900},
    {XK_Next, 0x5100},   {XK_Insert, 0x5200},   {XK_Delete, 0x5300},
};

// F1-F10 alone, with Shift, Ctrl and Alt: four runs of ten scan codes. F11 and F12 give
// nothing: the BIOS read the program uses (INT 16h function 0) discards them.
uint16_t FunctionKey(KeySym key, const Mods& mods) {
  if (key < XK_F1 || key > XK_F10) return 0;
  const int n = static_cast<int>(key - XK_F1);
  int base = 0x3B;
  if (mods.alt) base = 0x68;
  else if (mods.ctrl) base = 0x5E;
  else if (mods.shift()) base = 0x54;
  return static_cast<uint16_t>((base + n) << 8);
}

}  // namespace

KeyRole RoleOfKeyName(const char name[4]) {
  for (const NamedKey& k : kKeys) {
    if (std::strncmp(k.name, name, 4) == 0) return k.role;
  }
  return {};
}

uint16_t CodeOfKeyDown(KeySym level0, const KeyRole& key, const Mods& mods) {
  if (uint16_t f = FunctionKey(level0, mods)) return f;
  for (const CodeEntry& e : kControlKeys) {
    if (e.key != level0) continue;
    if (e.code == 0x0F09 && mods.shift()) return 0x0F00;  // back-tab
    return e.code;
  }
  // The keypad's second meaning while Num Lock is off: the cursor key it is marked with
  // (5 has none); with Num Lock on it types digits.
  if (key.keypad && !mods.num_lock && key.scan != 0x4C) return static_cast<uint16_t>(key.scan << 8);
  // Ctrl+letter types its control code. With Alt as well (AltGr on some layouts) the key may
  // type a character, so it is left to the text.
  if (mods.ctrl && !mods.alt && level0 >= XK_a && level0 <= XK_z)
    return static_cast<uint16_t>((key.scan << 8) | (level0 - XK_a + 1));
  return 0;
}

int CodesOfText(const char* utf8, int length, uint8_t scan, uint16_t* codes, int capacity) {
  int count = 0;
  size_t at = 0;
  const auto n = static_cast<size_t>(length);
  while (at < n && count < capacity) {
    char32_t ch = 0;
    const int used = text::DecodeUtf8(utf8 + at, n - at, &ch);
    if (used <= 0) break;
    at += static_cast<size_t>(used);
    const int byte = text::FromUnicode(ch);
    if (byte < 0x20 || byte == 0x7F) continue;
    codes[count++] = static_cast<uint16_t>((scan << 8) | byte);
    scan = 0;
  }
  return count;
}

uint8_t ShiftByteOf(const Mods& mods) {
  uint8_t b = 0;
  if (mods.right_shift) b |= 0x01;
  if (mods.left_shift) b |= 0x02;
  if (mods.ctrl) b |= machine::kShiftCtrl;
  if (mods.alt) b |= 0x08;
  if (mods.num_lock) b |= 0x20;
  if (mods.caps_lock) b |= 0x40;
  return b;
}

}  // namespace hosts::x11
