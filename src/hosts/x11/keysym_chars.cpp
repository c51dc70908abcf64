#include "hosts/x11/keysym_chars.h"

namespace hosts::x11 {
namespace {

struct Legacy {
  KeySym keysym;
  char32_t character;
};
constexpr Legacy kLegacy[] = {
#include "hosts/x11/legacy_keysyms.inc"
};

}  // namespace

char32_t CharacterOfKeysym(KeySym keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<char32_t>(keysym);
  if ((keysym & 0xFF000000) == 0x01000000) {
    const KeySym ch = keysym & 0x00FFFFFF;
    return ch <= 0x10FFFF ? static_cast<char32_t>(ch) : 0;
  }
  for (const Legacy& l : kLegacy)
    if (l.keysym == keysym) return l.character;
  return 0;
}

}  // namespace hosts::x11
