// The characters keys type without an input method, keysym by keysym, as Xlib's UTF-8 lookup
// gives them.
#include <gtest/gtest.h>

#include "hosts/x11/keysym_chars.h"

#include <X11/keysym.h>

namespace {

using hosts::x11::CharacterOfKeysym;

TEST(KeysymChars, EachKindOfKeysymTypesItsCharacter) {
  const struct {
    KeySym keysym;
    char32_t character;
  } cases[] = {
      {XK_a, U'a'},
      {XK_space, U' '},
      {XK_asciitilde, U'~'},
      {XK_eacute, U'é'},
      {XK_Ocircumflex, U'Ô'},
      {XK_ydiaeresis, U'ÿ'},
      {XK_Abreve, U'Ă'},
      {XK_abreve, U'ă'},
      {XK_Dstroke, U'Đ'},
      {XK_dstroke, U'đ'},
      {XK_Itilde, U'Ĩ'},
      {XK_itilde, U'ĩ'},
      {XK_Utilde, U'Ũ'},
      {XK_utilde, U'ũ'},
      {XK_Ohorn, U'Ơ'},            // a Unicode keysym
      {XK_uhorn, U'ư'},
      {XK_ecircumflexacute, U'ế'},
      {0x010000E9, U'é'},          // Latin-1 as a Unicode keysym
      {XK_Return, 0},
      {XK_dead_acute, 0},
      {XK_Multi_key, 0},
      {XK_Shift_L, 0},
      {0x0000009F, 0},             // a C1 control
      {0x01110000, 0},             // past Unicode
  };
  for (const auto& c : cases)
    EXPECT_EQ(CharacterOfKeysym(c.keysym), c.character) << std::hex << c.keysym;
}

}  // namespace
