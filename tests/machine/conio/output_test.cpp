// The text console's output: wrapping and scrolling inside a window, control bytes, clearing.
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "machine/conio/console.h"
#include "machine/fonts.h"
#include "machine/machine.h"
#include "support.h"

namespace console_test {
namespace {

// Window edges are screen positions counted from 1 and included. The cursor is counted from the
// window's own corner: after "abcdefg" in the window from column 3, row 2, it stands at 3, 2
// although that is screen column 5, row 3.
struct OutputCase {
  const char* what;
  int left, top, right, bottom;  // the window
  const char* text;
  std::vector<std::string> rows;  // the window's rows afterwards
  int x, y;                       // the cursor afterwards
  int bells;
};

// "wraps at the edge" -> "WrapsAtTheEdge", for the cases' test names.
std::string SentenceName(const char* what) {
  // gtest allows only letters, digits and underscores in these names, so other characters are
  // dropped and the next letter or digit is raised. The casts to unsigned char matter because
  // isalnum and toupper are undefined for negative values.
  std::string name;
  bool upper = true;
  for (const char* p = what; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p);
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

// Joins the console fixture with a case as parameter, so the test body can use the host and
// ScreenRow.
class OutputTable : public ConsoleTest, public ::testing::WithParamInterface<OutputCase> {};

// Rows are read at screen positions, hence the added window corner, while wherex and wherey are
// compared with the case directly.
TEST_P(OutputTable, WindowShowsTheWrittenBytes) {
  const OutputCase& c = GetParam();
  dos::window(c.left, c.top, c.right, c.bottom);
  dos::cputs(c.text);
  for (size_t i = 0; i < c.rows.size(); ++i)
    EXPECT_EQ(ScreenRow(c.top + static_cast<int>(i), c.left, c.right), c.rows[i])
        << "row " << i + 1;
  EXPECT_EQ(dos::wherex(), c.x);
  EXPECT_EQ(dos::wherey(), c.y);
  EXPECT_EQ(host->bells(), c.bells);
}

// Scrolling happens as soon as the last cell is filled: "abcdef" in three columns by two rows ends
// as "def" over a blank row. In "ab\n\ncd" the second LF scrolls "ab" away, then "d" fills the
// last cell and scrolls again, which leaves "  cd" on the first row. In "ab\bc\b\b\bd" the "c"
// replaces "b", the third of the last backspaces stays at column 1, and "d" replaces "a".
INSTANTIATE_TEST_SUITE_P(
    Console, OutputTable,
    ::testing::Values(
        OutputCase{"wraps at the right edge of the window",
                   3,
                   2,
                   7,
                   4,
                   "abcdefg",
                   {"abcde", "fg   ", "     "},
                   3,
                   2,
                   0},
        OutputCase{"filling the last cell scrolls", 1, 1, 3, 2, "abcdef", {"def", "   "}, 1, 2, 0},
        OutputCase{"scrolls once per line below the last",
                   1,
                   1,
                   3,
                   2,
                   "abcdefghij",
                   {"ghi", "j  "},
                   2,
                   2,
                   0},
        OutputCase{"CR goes to column 1, LF keeps the column",
                   1,
                   1,
                   5,
                   3,
                   "ab\rc\nd",
                   {"cb   ", " d   ", "     "},
                   3,
                   2,
                   0},
        OutputCase{"LF on the last row scrolls", 1, 1, 4, 2, "ab\n\ncd", {"  cd", "    "}, 1, 2, 0},
        OutputCase{"bell takes no cell", 1, 1, 4, 1, "a\ab\a", {"ab  "}, 3, 1, 2},
        OutputCase{"backspace steps left and stops at the edge",
                   1,
                   1,
                   4,
                   1,
                   "ab\bc\b\b\bd",
                   {"dc  "},
                   2,
                   1,
                   0},
        OutputCase{
            "tab and other controls are cells", 1, 1, 5, 1, "a\tb\x01", {"a\tb\x01 "}, 5, 1, 0}),
    [](const ::testing::TestParamInfo<OutputCase>& param) {
      // Names must differ within the suite, so no two cases may have descriptions that shorten to
      // the same name.
      return SentenceName(param.param.what);
    });

TEST_F(ConsoleTest, OutputOutsideTheWindowIsNeverTouched) {
  dos::window(10, 5, 12, 6);
  // More text than the six cells hold, then line feeds, so the window wraps and scrolls repeatedly
  // before it is cleared.
  dos::cputs("123456789abcdefgh\n\n\n");
  dos::clrscr();
  dos::delline();
  for (int row = 1; row <= 25; ++row) {
    if (row == 5 || row == 6) {
      // Beside the window, columns 1 to 9 and 13 to 80 must stay blank, so a scroll or clear that
      // takes whole screen rows would fail here only if it left something visible.
      EXPECT_EQ(ScreenRow(row, 1, 9), std::string(9, ' '));
      EXPECT_EQ(ScreenRow(row, 13, 80), std::string(68, ' '));
    } else {
      EXPECT_EQ(ScreenRow(row), std::string(80, ' ')) << "row " << row;
    }
  }
}

// "d" fills the last cell of the 2 by 2 window, so "cd" moves up and a new row comes in. That row
// must carry 0x1F, not the default 7. The cells are indexed row first, from 0.
TEST_F(ConsoleTest, ScrolledInLinesTakeTheCurrentAttribute) {
  dos::window(1, 1, 2, 2);
  dos::textattr(0x1F);
  dos::cputs("abcd");
  const auto& cells = machine::machine.text.cells;
  EXPECT_EQ(cells[0][0].ch, 'c');
  EXPECT_EQ(cells[0][0].attr, 0x1F);
  EXPECT_EQ(cells[1][0].ch, ' ');
  EXPECT_EQ(cells[1][0].attr, 0x1F);
  EXPECT_EQ(cells[2][0].attr, 7);  // below the window
}

// The window starts on screen row 21, so its row 1 is ScreenRow(21) and its last row is cells[24].
// Deleting row 1 pulls the others up and brings in a blank bottom row with the current attribute.
TEST_F(ConsoleTest, DellineClreolAndClrscrWorkInsideTheWindow) {
  dos::window(1, 21, 80, 25);
  dos::textattr(0x1F);
  dos::cputs("one\r\ntwo\r\nthree");
  dos::gotoxy(1, 1);
  dos::delline();
  EXPECT_EQ(ScreenRow(21, 1, 5), "two  ");
  EXPECT_EQ(ScreenRow(22, 1, 5), "three");
  EXPECT_EQ(ScreenRow(25, 1, 5), "     ");
  EXPECT_EQ(machine::machine.text.cells[24][0].attr, 0x1F);

  // Clearing from column 3 cuts "three" to "th" and leaves the cursor in place; clrscr below moves
  // it to the window's corner.
  dos::gotoxy(3, 2);
  dos::clreol();
  EXPECT_EQ(ScreenRow(22, 1, 5), "th   ");
  EXPECT_EQ(dos::wherex(), 3);
  EXPECT_EQ(dos::wherey(), 2);

  dos::clrscr();
  EXPECT_EQ(ScreenRow(21), std::string(80, ' '));
  EXPECT_EQ(dos::wherex(), 1);
  EXPECT_EQ(dos::wherey(), 1);
}

TEST_F(ConsoleTest, InvalidWindowsAndPositionsAreIgnored) {
  dos::window(1, 21, 80, 25);
  dos::gotoxy(5, 3);
  // One fault in each: left edge 0, right edge past 80, left beyond right, and a row past 25. A
  // refused call must leave both window and cursor as they were.
  for (auto [l, t, r, b] : {std::array{0, 1, 80, 25}, std::array{1, 1, 81, 25},
                            std::array{10, 1, 9, 25}, std::array{1, 26, 80, 26}}) {
    dos::window(l, t, r, b);
  }
  EXPECT_EQ(machine::machine.text.win_top, 21);
  EXPECT_EQ(dos::wherex(), 5);
  // Limits are those of the window, not the screen: it has five rows, so row 6 is refused.
  for (auto [x, y] : {std::pair{0, 1}, std::pair{81, 1}, std::pair{1, 6}, std::pair{1, 0}})
    dos::gotoxy(x, y);
  EXPECT_EQ(dos::wherex(), 5);
  EXPECT_EQ(dos::wherey(), 3);
  // A window that is accepted puts the cursor at its corner.
  dos::window(1, 1, 80, 20);
  EXPECT_EQ(dos::wherex(), 1);
  EXPECT_EQ(dos::wherey(), 1);
}

// The background call replaces bits 4 to 6: 0x9E with 3 becomes 0xBE. The colour call replaces the
// low four bits and the blink bit: 4 turns 0xBE into 0x34, and 15 + 128 then gives 0xBF.
// Background 9 is cut to 1, giving 0x9F.
TEST_F(ConsoleTest, ColourCallsKeepTheOtherBits) {
  dos::textattr(0x9E);  // blink, blue background, yellow
  dos::textbackground(3);
  EXPECT_EQ(machine::machine.text.attr, 0xBE);
  dos::textcolor(4);
  EXPECT_EQ(machine::machine.text.attr, 0x34);
  dos::textcolor(15 + 128);
  EXPECT_EQ(machine::machine.text.attr, 0xBF);
  dos::textbackground(9);  // only 0-7 exist as backgrounds
  EXPECT_EQ(machine::machine.text.attr, 0x9F);
}

struct FormatCase {
  std::string shown;
  int (*write)();
};

// A value wider than its field is not cut, as 1234 shows. In the last case the percent signs come
// from an argument and must appear as they are. Clearing first puts every case at the start of row
// 1.
TEST_F(ConsoleTest, CprintfFormatsAsTheMenusUseThem) {
  const FormatCase cases[] = {
      {"5 |", [] { return dos::cprintf("%-2i|", 5); }},
      {"-7|", [] { return dos::cprintf("%-2i|", -7); }},
      {"42 |", [] { return dos::cprintf("%-3i|", 42); }},
      {"1234|", [] { return dos::cprintf("%-3i|", 1234); }},
      {"TIN.TXT        |", [] { return dos::cprintf("%-15s|", "TIN.TXT"); }},
      {"%d%n%s|", [] { return dos::cprintf("%s|", "%d%n%s"); }},
  };
  for (const FormatCase& c : cases) {
    dos::clrscr();
    EXPECT_EQ(c.write(), static_cast<int>(c.shown.size()));
    EXPECT_EQ(ScreenRow(1, 1, static_cast<int>(c.shown.size())), c.shown);
  }
}

// The result counts what was left after the cut, and 2000 is 80 by 25 cells. Row 24 is checked
// because the last row may be blank or partly filled, depending on where the text ends.
TEST_F(ConsoleTest, CprintfCutsOutputLongerThanItsBuffer) {
  const std::string long_text(5000, 'x');
  const int n = dos::cprintf("%s", long_text.c_str());
  EXPECT_LT(n, 5000);
  EXPECT_GE(n, 2000);  // still fills the whole screen
  EXPECT_EQ(ScreenRow(24), std::string(80, 'x'));
}

// The plus sign turns each lambda into a plain function pointer, since the list needs a single
// type. Only a difference is asked for, not a step of one. Moving the cursor or clearing a row
// that is already blank counts as a change too.
TEST_F(ConsoleTest, EveryChangeBumpsTheSerial) {
  auto& text = machine::machine.text;
  uint32_t before = text.serial;
  for (auto change : {+[] { dos::cputs("a"); }, +[] { dos::gotoxy(3, 3); }, +[] { dos::clreol(); },
                      +[] { dos::delline(); }, +[] { dos::clrscr(); },
                      +[] { dos::window(1, 2, 3, 4); }, +[] { dos::loadbuiltinfont(); }}) {
    change();
    EXPECT_NE(text.serial, before);
    before = text.serial;
  }
}

// The table is 256 glyphs of 16 bytes. The last check shows that the made-up table differs from
// the built-in one, so the comparison before it proves a real replacement.
TEST_F(ConsoleTest, FontLoadsReplaceTheGlyphTable) {
  uint8_t table[4096];
  for (int i = 0; i < 4096; ++i) table[i] = static_cast<uint8_t>(i * 7);
  dos::loaduserfont(table);
  auto& text = machine::machine.text;
  EXPECT_TRUE(text.font_ready);
  EXPECT_EQ(std::memcmp(text.font, table, 4096), 0);
  dos::loadbuiltinfont();
  EXPECT_EQ(std::memcmp(text.font, machine::kFont8x16, 4096), 0);
  EXPECT_NE(std::memcmp(text.font, table, 4096), 0);
}

}  // namespace
}  // namespace console_test
