#include "hosts/x11/keysym_chars.h"

#include <X11/keysym.h>

namespace hosts::x11 {
namespace {

struct Legacy {
  KeySym keysym;
  char32_t character;
};
// The keysyms of Latin-2 and Latin-4 that are letters of the code page; its other letters have
// Latin-1 or Unicode keysyms. tests/hosts/x11/keysym_chars_test.cpp holds the list to the
// system's keysymdef.h.
constexpr Legacy kLegacy[] = {
    {XK_Abreve, U'\u0102'},  {XK_abreve, U'\u0103'}, {XK_Dstroke, U'\u0110'},
    {XK_dstroke, U'\u0111'}, {XK_Itilde, U'\u0128'}, {XK_itilde, U'\u0129'},
    {XK_Utilde, U'\u0168'},  {XK_utilde, U'\u0169'},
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
