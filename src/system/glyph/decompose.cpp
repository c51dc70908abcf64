// The code page's letters taken apart: VietTable and GetCharCode.
#include "system/glyph/glyph.h"

namespace sys {

// Columns: code bytes for tones 0 (none), 1 acute, 2 grave, 3 hook, 4 tilde, 5 dot below;
// column 6 the base letter the font draws; column 7 the first row of the vowel's group, so that
// a row's cap mark is its distance from that row. Rows 4 and 17 (e and E with cap mark 1) hold
// no letter; they keep the circumflex rows two rows below the group's first.
constexpr uint8_t VietTable[26][8] = {
    {0x61, 0x80, 0x81, 0x82, 0x83, 0x84, 0x61, 0},   // a
    {0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x61, 0},   // a breve
    {0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x61, 0},   // a circumflex
    {0x65, 0x91, 0x92, 0x93, 0x94, 0x95, 0x65, 3},   // e
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 3},   // placeholder
    {0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x65, 3},   // e circumflex
    {0x69, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0x69, 6},   // i
    {0x6F, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x6F, 7},   // o
    {0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x6F, 7},   // o horn
    {0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0x6F, 7},   // o circumflex
    {0x75, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0x75, 10},  // u
    {0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0x75, 10},  // u horn
    {0x79, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0x79, 12},  // y
    {0x41, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0x41, 13},  // A
    {0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0x41, 13},  // A breve
    {0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0x41, 13},  // A circumflex
    {0x45, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0x45, 16},  // E
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 16},  // placeholder
    {0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0x45, 16},  // E circumflex
    {0x49, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0x49, 19},  // I
    {0x4F, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0x4F, 20},  // O
    {0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0x4F, 20},  // O horn
    {0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0x4F, 20},  // O circumflex
    {0x55, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0x55, 23},  // U
    {0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x55, 23},  // U horn
    {0x59, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0x59, 25},  // Y
};

namespace {

constexpr int kNoRow = -1;
constexpr uint8_t kBarLower = 0x40;  // d with bar
constexpr uint8_t kBarUpper = 0x5E;  // D with bar
constexpr uint8_t kToneBar = 6;

// The row of every byte, worked out once by the compiler from the table: the decomposition
// runs for every letter drawn, so it looks the row up instead of searching. Each byte stands in
// the tone columns 0-5 of one row only; the placeholder rows hold none.
struct RowIndex {
  int8_t row[256];
};
constexpr RowIndex BuildRowIndex() {
  RowIndex index{};
  for (int8_t& row : index.row) row = kNoRow;
  for (int row = 0; row < 26; ++row)
    for (int tone = 0; tone <= 5; ++tone)
      if (const uint8_t b = VietTable[row][tone]; b != 0) index.row[b] = static_cast<int8_t>(row);
  return index;
}
constexpr RowIndex kRowIndex = BuildRowIndex();

int RowOf(uint8_t b) { return kRowIndex.row[b]; }

// Rows whose cap mark stands above the letter: the breves and circumflexes.
bool CapStandsAbove(int row) {
  switch (row) {
    case 1:
    case 2:
    case 5:
    case 9:
    case 14:
    case 15:
    case 18:
    case 22: return true;
    default: return false;
  }
}

}  // namespace

int16_t GetCharCode(CharDesc& desc) {
  const uint8_t b = desc.cCode;
  if (b == kBarLower || b == kBarUpper) {
    desc.cCap = 0;
    desc.cTone = kToneBar;
    desc.cBase = b == kBarLower ? 'd' : 'D';
    return 1;  // fCapAbove is left as it was: no routine reads it for the bar
  }
  const int row = RowOf(b);
  if (row == kNoRow) return 0;
  // Every byte a row is chosen for stands in one of its columns 0-5.
  uint8_t tone = 0;
  while (tone < 5 && VietTable[row][tone] != b) ++tone;
  desc.cTone = tone;
  desc.cCap = static_cast<uint8_t>(row - VietTable[row][7]);
  desc.cBase = VietTable[row][6];
  desc.fCapAbove = CapStandsAbove(row) ? 1 : 0;
  return 1;
}

}  // namespace sys
