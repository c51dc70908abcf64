// The decomposition of every byte against the code page's Unicode letters.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "system/glyph/glyph.h"
#include "text/codepage.h"

namespace sys {
namespace {

// The cap is 0 for none, 1 for breve or horn and 2 for circumflex. The tone is 0 to 5 in the
// column order of kUnicodeRows, and 6 stands for the bar of d.
struct Parts {
  uint8_t base, cap, tone;
};

// The Vietnamese letters as Unicode spells them, one vowel with one cap mark a row, the tones
// in the order none, acute, grave, hook, tilde, dot below. Written independently of both the
// code page and VietTable, so that each is checked against it.
struct UnicodeRow {
  const char32_t* letters;
  char base;
  uint8_t cap;
};
const UnicodeRow kUnicodeRows[] = {
    {U"aáàảãạ", 'a', 0}, {U"ăắằẳẵặ", 'a', 1}, {U"âấầẩẫậ", 'a', 2}, {U"eéèẻẽẹ", 'e', 0},
    {U"êếềểễệ", 'e', 2}, {U"iíìỉĩị", 'i', 0}, {U"oóòỏõọ", 'o', 0}, {U"ơớờởỡợ", 'o', 1},
    {U"ôốồổỗộ", 'o', 2}, {U"uúùủũụ", 'u', 0}, {U"ưứừửữự", 'u', 1}, {U"yýỳỷỹỵ", 'y', 0},
    {U"AÁÀẢÃẠ", 'A', 0}, {U"ĂẮẰẲẴẶ", 'A', 1}, {U"ÂẤẦẨẪẬ", 'A', 2}, {U"EÉÈẺẼẸ", 'E', 0},
    {U"ÊẾỀỂỄỆ", 'E', 2}, {U"IÍÌỈĨỊ", 'I', 0}, {U"OÓÒỎÕỌ", 'O', 0}, {U"ƠỚỜỞỠỢ", 'O', 1},
    {U"ÔỐỒỔỖỘ", 'O', 2}, {U"UÚÙỦŨỤ", 'U', 0}, {U"ƯỨỪỬỮỰ", 'U', 1}, {U"YÝỲỶỸỴ", 'Y', 0},
};

// Turns the rows into a lookup by code point. The letter ế is at index 1 of the row for 'e' with
// cap 2, so it maps to base 'e', cap 2, tone 1. The 24 rows of six letters and the two barred ones
// make 146 entries, the same total the byte test counts.
std::map<char32_t, Parts> UnicodeLetterParts() {
  std::map<char32_t, Parts> parts;
  for (const UnicodeRow& row : kUnicodeRows) {
    for (uint8_t tone = 0; tone < 6; ++tone) {
      parts[row.letters[tone]] = {static_cast<uint8_t>(row.base), row.cap, tone};
    }
  }
  // The barred letters take no tone mark, so they have no row and are entered by hand with tone 6.
  parts[U'đ'] = {'d', 0, 6};
  parts[U'Đ'] = {'D', 0, 6};
  return parts;
}

// The last three values are ones no decomposition gives, so a field that was written can be told
// from one left alone.
CharDesc Sentinel(uint8_t code) { return CharDesc{code, code, 0xA5, 0x5A, 0x77}; }

TEST(GetCharCode, EveryByteAgreesWithItsUnicodeLetter) {
  const auto parts = UnicodeLetterParts();
  int letters = 0;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    const uint8_t byte = static_cast<uint8_t>(b);
    CharDesc desc{byte, byte, 0, 0, 0};
    const int16_t result = GetCharCode(desc);
    const auto it = parts.find(text::ToUnicode(byte));
    // A byte whose character is not in the map must be refused, and its base must remain the byte
    // itself.
    if (it == parts.end()) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(desc.cBase, byte);
      continue;
    }
    ++letters;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(desc.cCode, byte);
    EXPECT_EQ(desc.cBase, it->second.base);
    EXPECT_EQ(desc.cCap, it->second.cap);
    EXPECT_EQ(desc.cTone, it->second.tone);
    // Clearing bit 0x20 folds 'a' (0x61) to 'A' (0x41). A circumflex is above its letter, and so
    // is cap 1 on an a, where it is a breve; on o and u cap 1 is the horn at the side. So ă
    // expects 1 and ơ expects 0.
    const bool above = desc.cCap == 2 || (desc.cCap == 1 && (desc.cBase & ~0x20) == 'A');
    // Barred letters are left out because GetCharCode does not set the flag for them, as the bar
    // test below pins down.
    if (desc.cTone != 6) { EXPECT_EQ(desc.fCapAbove, above ? 1 : 0); }
  }
  // 127 marked bytes, 5 y tones, 12 plain vowels, 2 barred d.
  EXPECT_EQ(letters, 127 + 5 + 12 + 2);
}

TEST(GetCharCode, DecomposesTheListedLetters) {
  struct Case {
    uint8_t code, base, cap, tone, above;
  };
  const Case cases[] = {
      {0x80, 'a', 0, 1, 0}, {0x8B, 'a', 1, 0, 1}, {0x90, 'a', 1, 5, 1}, {0x85, 'a', 2, 0, 1},
      {0x8A, 'a', 2, 5, 1}, {0xAC, 'o', 1, 0, 0}, {0xB7, 'u', 1, 0, 0}, {0xE9, 'O', 1, 0, 0},
      {0x96, 'e', 2, 0, 1}, {0xD8, 'E', 2, 5, 1}, {0xC8, 'A', 1, 0, 1}, {0xC2, 'A', 2, 0, 1},
      {0x60, 'y', 0, 1, 0}, {0x7E, 'y', 0, 5, 0}, {0xFE, 'Y', 0, 5, 0}, {0xFA, 'Y', 0, 1, 0},
      {0x61, 'a', 0, 0, 0}, {0xA9, 'o', 2, 3, 1}, {0xEE, 'O', 1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.code));
    // The flag starts as 0x77, so an expected 0 proves that it was written. The test over all
    // bytes starts from 0 and could not see the difference.
    CharDesc desc{c.code, c.code, 0, 0, 0x77};
    EXPECT_EQ(GetCharCode(desc), 1);
    EXPECT_EQ(desc.cBase, c.base);
    EXPECT_EQ(desc.cCap, c.cap);
    EXPECT_EQ(desc.cTone, c.tone);
    EXPECT_EQ(desc.fCapAbove, c.above);
  }
}

TEST(GetCharCode, BarLettersGiveTheBarAndLeaveTheCapFlagAlone) {
  for (uint8_t code : {uint8_t{0x40}, uint8_t{0x5E}}) {
    CharDesc desc = Sentinel(code);
    EXPECT_EQ(GetCharCode(desc), 1);
    EXPECT_EQ(desc.cBase, code == 0x40 ? 'd' : 'D');
    EXPECT_EQ(desc.cCap, 0);
    EXPECT_EQ(desc.cTone, 6);
    EXPECT_EQ(desc.fCapAbove, 0x77);
  }
}

// Plain d and D belong here although they are the bases of the barred letters: without a bar they
// have nothing to decompose, unlike the plain vowels, which return 1.
TEST(GetCharCode, BytesThatAreNoLettersLeaveTheDescriptorUntouched) {
  for (uint8_t code : {uint8_t{0x00}, uint8_t{0x20}, uint8_t{0x62}, uint8_t{0x7A}, uint8_t{0x7F},
                       uint8_t{0xFF}, uint8_t{'d'}, uint8_t{'D'}}) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(code));
    CharDesc desc = Sentinel(code);
    const CharDesc before = desc;
    EXPECT_EQ(GetCharCode(desc), 0);
    EXPECT_EQ(std::memcmp(&desc, &before, sizeof desc), 0);
  }
}

TEST(VietTable, EveryMarkedByteStandsInExactlyOneRowAndNoneInThePlaceholders) {
  // Columns 0 to 5 hold the bytes of a row by tone, and column 7 the number of the first row of
  // its group. Counting how often each byte occurs finds both a missing and a doubled entry,
  // either of which would make the search for a byte wrong or ambiguous.
  int seen[256] = {};
  for (int row = 0; row < 26; ++row) {
    for (int col = 0; col < 6; ++col) ++seen[VietTable[row][col]];
    // The cap mark is the distance from the group's first row, which shares the group.
    EXPECT_EQ(VietTable[VietTable[row][7]][7], VietTable[row][7]);
    // The distance is used as the cap mark, which goes no higher than 2.
    EXPECT_LE(row - VietTable[row][7], 2);
  }
  for (int b = 0x80; b <= 0xFE; ++b) EXPECT_EQ(seen[b], 1) << "byte 0x" << std::hex << b;
  EXPECT_EQ(seen[0xFF], 0);
  // The table has 26 rows against the 24 of kUnicodeRows; these two are the difference. Column 7
  // is not tested for zero, as it still names the group.
  for (int row : {4, 17}) {
    for (int col = 0; col < 7; ++col) EXPECT_EQ(VietTable[row][col], 0);
  }
}

}  // namespace
}  // namespace sys
