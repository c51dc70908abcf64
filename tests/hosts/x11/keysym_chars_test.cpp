// The characters keys type without an input method, keysym by keysym, as Xlib's UTF-8 lookup
// gives them.
#include <gtest/gtest.h>

#include "hosts/x11/keysym_chars.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "text/codepage.h"

namespace {

using hosts::x11::CharacterOfKeysym;

TEST(KeysymChars, EachKindOfKeysymTypesItsCharacter) {
  const struct {
    KeySym keysym;
    char32_t character;
  } cases[] = {
      {XK_a, U'a'},           {XK_space, U' '},
      {XK_asciitilde, U'~'},  {XK_eacute, U'é'},
      {XK_Ocircumflex, U'Ô'}, {XK_ydiaeresis, U'ÿ'},
      {XK_Abreve, U'Ă'},      {XK_abreve, U'ă'},
      {XK_Dstroke, U'Đ'},     {XK_dstroke, U'đ'},
      {XK_Itilde, U'Ĩ'},      {XK_itilde, U'ĩ'},
      {XK_Utilde, U'Ũ'},      {XK_utilde, U'ũ'},
      {XK_Ohorn, U'Ơ'},  // a Unicode keysym
      {XK_uhorn, U'ư'},       {XK_ecircumflexacute, U'ế'},
      {0x010000E9, U'é'},  // Latin-1 as a Unicode keysym
      {XK_Return, 0},         {XK_dead_acute, 0},
      {XK_Multi_key, 0},      {XK_Shift_L, 0},
      {0x0000009F, 0},  // a C1 control
      {0x01110000, 0},  // past Unicode
  };
  for (const auto& c : cases)
    EXPECT_EQ(CharacterOfKeysym(c.keysym), c.character) << std::hex << c.keysym;
}

// Every keysym of the system's keysymdef.h below the Unicode ones and outside Latin-1 types
// its character (its "U+XXXX" comment) when that is a letter of the code page, and nothing
// otherwise (a mapping in parentheses is one keysymdef.h itself doubts).
TEST(KeysymChars, TheLegacyKeysymsOfCodePageLettersAreThoseOfKeysymdef) {
  std::ifstream header("/usr/include/X11/keysymdef.h");
  if (!header) GTEST_SKIP() << "no keysymdef.h";
  int letters = 0;
  std::string line;
  while (std::getline(header, line)) {
    std::istringstream words(line);
    std::string define, name, value, open, unicode;
    if (!(words >> define >> name >> value >> open)) continue;
    if (define != "#define" || name.rfind("XK_", 0) != 0) continue;
    const KeySym keysym = std::strtoul(value.c_str(), nullptr, 16);
    if (keysym <= 0xFF || keysym >= 0x01000000) continue;
    char32_t want = 0;
    if (open == "/*" && (words >> unicode) && unicode.rfind("U+", 0) == 0) {
      const auto ch = static_cast<char32_t>(std::strtoul(unicode.c_str() + 2, nullptr, 16));
      const int byte = text::FromUnicode(ch);
      if (byte >= 0x20 && byte != 0x7F) want = ch;
    }
    letters += want != 0;
    EXPECT_EQ(CharacterOfKeysym(keysym), want) << name;
  }
  EXPECT_GT(letters, 0) << "no legacy keysym of a code-page letter found";
}

}  // namespace
