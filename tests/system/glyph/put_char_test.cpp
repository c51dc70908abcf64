// One character at the cursor: blank suppression, base letter and marks, marks across cells.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "system/glyph/glyph.h"
#include "glyph_support.h"

namespace sys {
namespace {

using testing_support::CountNonZero;
using testing_support::FreshScreen;
using testing_support::Snapshot;

void CursorAt(int16_t column) {
  g.CharNo = column;
  g.LineNo = 2;
  GetCharPos();
}

TEST(PutAccentedChar, BlankAtFirstColumnIsSwallowedWhateverTheFlag) {
  for (uint8_t flag : {uint8_t{0}, uint8_t{1}}) {
    FreshScreen(2);
    CursorAt(1);
    g.fSuppressBlank = flag;
    // Set to 1 so that the 0 expected below shows the call cleared it, even though the blank took
    // no cell.
    g.fNewLine = 1;
    EXPECT_EQ(PutAccentedChar(' '), 0);
    EXPECT_EQ(g.fSuppressBlank, flag);
    EXPECT_EQ(g.fNewLine, 0);
  }
}

// The steps build on each other through fSuppressBlank. The first blank after a letter takes a
// cell and sets the flag, further ones return 0, and any other character clears it. Column 3 keeps
// the separate rule for the first column out of play.
TEST(PutAccentedChar, RunsOfBlanksTakeOneCell) {
  FreshScreen(2);
  CursorAt(3);
  struct Step {
    int16_t byte, result;
    uint8_t suppress_after;
  };
  // 0x20 + 0x100 is still a blank, since its low eight bits are 0x20, and is swallowed like one. A
  // tab is not a blank: it takes a cell and clears the flag.
  const Step steps[] = {{'a', 1, 0},  {' ', 1, 1}, {' ', 0, 1},          {' ', 0, 1},
                        {0x8C, 1, 0}, {' ', 1, 1}, {0x20 + 0x100, 0, 1}, {'\t', 1, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "byte " << s.byte);
    g.fNewLine = 1;
    EXPECT_EQ(PutAccentedChar(s.byte), s.result);
    EXPECT_EQ(g.fSuppressBlank, s.suppress_after);
    EXPECT_EQ(g.fNewLine, 0);
  }
}

TEST(PutAccentedChar, DrawnBlankAtLineEndSwallowsTheBlankOfTheNextLine) {
  FreshScreen(2);
  CursorAt(g.TextWidth);
  EXPECT_EQ(PutAccentedChar('x'), 1);
  EXPECT_EQ(PutAccentedChar(' '), 1);
  g.LineNo = 3;
  // Column 5, not 1, so that the blank is refused because of the flag from the line before and not
  // because it starts a line. The 'y' then clears the flag and the next blank is drawn.
  g.CharNo = 5;
  GetCharPos();
  EXPECT_EQ(PutAccentedChar(' '), 0);
  EXPECT_EQ(PutAccentedChar('y'), 1);
  EXPECT_EQ(PutAccentedChar(' '), 1);
}

// What a byte must draw: its base glyph, then the marks in order.
struct Composition {
  int code;
  char base;
  std::vector<std::function<void()>> marks;
};

// The expected picture is built from the base glyph and the mark routines, which have tests of
// their own, and must match the single call pixel for pixel. The tone gets `above` when the cap
// sits on the letter, as with 0x8C, and `plain` beside a horn, as with 0xAD. Bytes with an empty
// list must draw their own glyph and nothing else.
TEST(PutAccentedChar, DrawsTheBaseLetterThenCapMarkThenToneOrBar) {
  static CharDesc plain{}, above{0, 0, 0, 0, 1}, bar_d{0x64, 0x40, 0, 6, 0},
      bar_D{0x44, 0x5E, 0, 6, 0};
  const Composition cases[] = {
      {0x40, 'd', {[] { DauNgang(bar_d); }}},
      {0x5E, 'D', {[] { DauNgang(bar_D); }}},
      {0x8B, 'a', {[] { DauA(); }}},
      {0x8C, 'a', {[] { DauA(); }, [] { DauSac(above); }}},
      {0x97, 'e', {[] { DauMu(); }, [] { DauSac(above); }}},
      {0xC4, 'A', {[] { DauMu(); }, [] { DauHuyen(above); }}},
      {0xAD, 'o', {[] { DauO(1); }, [] { DauSac(plain); }}},
      {0xEA, 'O', {[] { DauO(0); }, [] { DauSac(plain); }}},
      {0xBB, 'u', {[] { DauO(1); }, [] { DauNga(); }}},
      {0xF7, 'U', {[] { DauO(0); }, [] { DauHoi(plain); }}},
      {0xA9, 'o', {[] { DauMu(); }, [] { DauHoi(above); }}},
      {0xCD, 'A', {[] { DauA(); }, [] { DauNang(); }}},
      {0x60, 'y', {[] { DauSac(plain); }}},
      {0x7E, 'y', {[] { DauNang(); }}},
      {0x7B, 'y', {[] { DauHuyen(plain); }}},
      {0x7F, '\x7F', {}},
      {0xFF, '\xFF', {}},
      {0x41, 'A', {}},
      {0x62, 'b', {}},
      {0x09, '\t', {}},
  };
  for (int16_t size : {int16_t{1}, int16_t{3}}) {
    for (const Composition& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "byte 0x" << std::hex << c.code << " at magnification " << size);
      FreshScreen(size);
      CursorAt(4);
      const char text[2] = {c.base, 0};
      bgi::outtextxy(g.iXPos, g.iYPos, text);
      const int base_only = CountNonZero(Snapshot());
      for (const auto& mark : c.marks) mark();
      const auto expected = Snapshot();
      // If the marks added no pixels to the base letter, the comparison below would hold even for
      // a call that left them out.
      if (!c.marks.empty()) { EXPECT_GT(CountNonZero(expected), base_only); }

      FreshScreen(size);
      CursorAt(4);
      EXPECT_EQ(PutAccentedChar(static_cast<int16_t>(c.code)), 1);
      EXPECT_TRUE(Snapshot() == expected);
    }
  }
}

TEST(PutAccentedChar, OnlyTheLowEightBitsCount) {
  FreshScreen(3);
  CursorAt(4);
  PutAccentedChar(0x8C);
  const auto expected = Snapshot();
  FreshScreen(3);
  CursorAt(4);
  // 0x8C - 0x100 is -116, whose low eight bits are 0x8C again, so the picture must be the same.
  PutAccentedChar(static_cast<int16_t>(0x8C - 0x100));  // the byte passed as a signed char
  EXPECT_TRUE(Snapshot() == expected);
}

TEST(PutAccentedChar, MarksReachingIntoTheNextCellSurviveTheNextGlyph) {
  for (int code : {0x8C /* a breve acute */, 0x88 /* a circumflex hook */}) {
    for (int16_t size : {int16_t{2}, int16_t{5}}) {
      SCOPED_TRACE(testing::Message()
                   << "byte 0x" << std::hex << code << " at magnification " << size);
      FreshScreen(size);
      CursorAt(4);
      PutAccentedChar(static_cast<int16_t>(code));
      // A cell is 8 pixels wide times the magnification, so at 5 the next one begins 40 pixels
      // further on.
      const int next_cell = g.iXPos + 8 * size;
      std::vector<std::pair<int, int>> reaching;
      // All rows are searched, because the marks rise above the cell.
      for (int y = 0; y < machine::kScreenHeight; ++y) {
        for (int x = next_cell; x < next_cell + 8 * size; ++x) {
          if (bgi::getpixel(x, y) != 0) reaching.emplace_back(x, y);
        }
      }
      // With no pixel reaching over, the check at the end would pass without testing anything.
      ASSERT_FALSE(reaching.empty());
      g.iXPos = static_cast<int16_t>(next_cell);
      PutAccentedChar(0xDB);  // I with hook: a glyph and a mark of its own in the same band
      PutAccentedChar('M');
      // This holds only if a glyph is drawn without clearing the background of its cell; otherwise
      // the mark of the letter before would be cut off at the cell edge.
      for (auto [x, y] : reaching) EXPECT_EQ(bgi::getpixel(x, y), 15) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace sys
