// The graphics set-up: metrics, drawing state, hidden text colour, and the machine without display.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "system/display/screen.h"
#include "system/glyph/glyph.h"
#include "glyph_support.h"
#include "machine/host.h"
#include "formats/png_file.h"
#include "hosts/picture/screen_png.h"
#include "support/test_host.h"

namespace sys {
namespace {

using testing_support::FreshScreen;

// Each row follows from the magnification: the left margin is 4 * size, the columns are (640 -
// left) / (8 * size) and the lines (480 - 96) / (16 * size), both rounded down. At size 5 that is
// 620 / 40 = 15 columns and 384 / 80 = 4 lines, with the last cell at x = 20 + 14 * 40 = 580 and y
// = 96 + 3 * 80 = 336.
TEST(InitSystem, MetricsFollowTheMagnification) {
  struct Row {
    int16_t size, c2, c3, c4, c5, c6, c8, c9, left, width, len, last_x, last_y;
  };
  const Row rows[] = {
      {1, 2, 3, 4, 5, 6, 8, 9, 4, 79, 24, 628, 464},
      {2, 4, 6, 8, 10, 12, 16, 18, 8, 39, 12, 616, 448},
      {3, 6, 9, 12, 15, 18, 24, 27, 12, 26, 8, 612, 432},
      {4, 8, 12, 16, 20, 24, 32, 36, 16, 19, 6, 592, 416},
      {5, 10, 15, 20, 25, 30, 40, 45, 20, 15, 4, 580, 336},
      {6, 12, 18, 24, 30, 36, 48, 54, 24, 12, 4, 552, 384},
      {7, 14, 21, 28, 35, 42, 56, 63, 28, 10, 3, 532, 320},
      {8, 16, 24, 32, 40, 48, 64, 72, 32, 9, 3, 544, 352},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "magnification " << r.size);
    FreshScreen(r.size, false);
    EXPECT_EQ(g.C2CharSize, r.c2);
    EXPECT_EQ(g.C3CharSize, r.c3);
    EXPECT_EQ(g.C4CharSize, r.c4);
    EXPECT_EQ(g.C5CharSize, r.c5);
    EXPECT_EQ(g.C6CharSize, r.c6);
    EXPECT_EQ(g.C8CharSize, r.c8);
    EXPECT_EQ(g.C9CharSize, r.c9);
    EXPECT_EQ(g.TopMargin, 96);
    EXPECT_EQ(g.LeftMargin, r.left);
    EXPECT_EQ(g.TextWidth, r.width);
    EXPECT_EQ(g.TextLen, r.len);
    EXPECT_EQ(machine::machine.gfx.thickness, r.size < 2 ? bgi::NORM_WIDTH : bgi::THICK_WIDTH);
    EXPECT_EQ(machine::machine.gfx.char_size, r.size);
    // Columns and lines count from 1, so TextWidth and TextLen name the last cell itself;
    // GetCharPos reads both and leaves the pixel position in iXPos and iYPos.
    g.CharNo = g.TextWidth;
    g.LineNo = g.TextLen;
    GetCharPos();
    EXPECT_EQ(g.iXPos, r.last_x);
    EXPECT_EQ(g.iYPos, r.last_y);
    // The last cell and its marks' band fit on the screen.
    EXPECT_LE(g.iXPos + 8 * r.size, machine::kScreenWidth);
    // Equality is allowed: at size 1 the last line starts at 464 and its 16 rows end exactly at
    // 480.
    EXPECT_LE(g.iYPos + 16 * r.size, machine::kScreenHeight);
  }
}

TEST(InitSystem, GetCharPosPlacesColumnThreeOfLineTwo) {
  FreshScreen(4, false);
  g.CharNo = 3;
  g.LineNo = 2;
  GetCharPos();
  EXPECT_EQ(g.iXPos, 80);
  EXPECT_EQ(g.iYPos, 160);
}

TEST(InitSystem, StartsAfreshWithCursorFlagsStylesAndAClearedScreen) {
  FreshScreen(4, false);
  g.CharNo = 7;
  g.LineNo = 3;
  g.iXPos = 300;
  g.fNewPage = 1;
  g.fNewLine = 1;
  // Leaves pixels behind, so that the count of zero further down proves a clearing and not just an
  // untouched screen.
  bgi::line(0, 0, 639, 479);
  bgi::setviewport(0, 36, 639, 479, 1);
  bgi::setfillstyle(bgi::SOLID_FILL, 9);

  EXPECT_EQ(InitSystem(), bgi::grOk);
  EXPECT_EQ(g.CharNo, 1);
  EXPECT_EQ(g.LineNo, 1);
  EXPECT_EQ(g.iXPos, 16);
  EXPECT_EQ(g.iYPos, 96);
  EXPECT_EQ(g.fNewPage, 0);
  EXPECT_EQ(g.fNewLine, 0);
  const auto& gfx = machine::machine.gfx;
  EXPECT_EQ(gfx.fill_pattern, bgi::SOLID_FILL);
  EXPECT_EQ(gfx.fill_color, 0);
  EXPECT_EQ(gfx.font, bgi::DEFAULT_FONT);
  EXPECT_EQ(gfx.direction, bgi::HORIZ_DIR);
  EXPECT_EQ(gfx.color, 15);
  bgi::viewporttype vp;
  bgi::getviewsettings(&vp);
  EXPECT_EQ(vp.left, 0);
  EXPECT_EQ(vp.top, 0);
  EXPECT_EQ(vp.right, 639);
  EXPECT_EQ(vp.bottom, 479);
  EXPECT_EQ(vp.clip, 0);
  EXPECT_EQ(testing_support::CountNonZero(testing_support::Snapshot()), 0);
  EXPECT_EQ(g.GrpDriver, bgi::VGA);
  EXPECT_EQ(g.GrpMode, bgi::VGAHI);
}

TEST(InitSystem, TakesHardwareColoursFromCurPaletteAndHidesTheTextColour) {
  FreshScreen(4, false, 1, 14);
  EXPECT_EQ(g.BGpalcol, 1);
  // FGpalcol keeps the hardware value of colour 14, since the palette entry itself is overwritten
  // with the background's; the text is revealed later from this copy.
  EXPECT_EQ(g.FGpalcol, 62);
  const auto& pal = machine::machine.fb.palette;
  EXPECT_EQ(pal.colors[0], 1);   // the background shows BGColor's value
  EXPECT_EQ(pal.colors[14], 1);  // the text colour shows it too until revealed
  EXPECT_EQ(machine::machine.gfx.color, 14);
}

TEST(InitSystem, BeforeThePaletteIsTakenItLeavesTheDefaultPaletteInForce) {
  // The title screen's set-up: colours and CurPalette are still all zero.
  g = State{};
  machine::machine = machine::Machine{};
  g.CharSize = 2;
  EXPECT_EQ(InitSystem(), bgi::grOk);
  EXPECT_EQ(g.BGpalcol, 0);
  EXPECT_EQ(g.FGpalcol, 0);
  const auto& pal = machine::machine.fb.palette;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pal.colors[i], machine::kDefaultPalette.colors[i]) << i;
  EXPECT_EQ(g.TextWidth, 39);
}

// A size outside 1 to 8 becomes 4, not the nearest bound, and a colour keeps its low four bits: 31
// gives 15, 20 gives 4, 255 gives 15.
TEST(InitSystem, SettingsOutsideTheirRangeAreCorrectedBeforeUse) {
  struct Case {
    int16_t size;
    uint8_t bg, fg;
    int16_t want_size;
    uint8_t want_bg, want_fg;
  };
  const Case cases[] = {
      {0, 0, 15, 4, 0, 15},     {-3, 0, 15, 4, 0, 15}, {9, 0, 15, 4, 0, 15},
      {32767, 0, 15, 4, 0, 15}, {2, 16, 31, 2, 0, 15}, {8, 255, 20, 8, 15, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "size " << c.size << ", colours " << int(c.bg) << "/" << int(c.fg));
    FreshScreen(c.size, false, c.bg, c.fg);
    EXPECT_EQ(g.CharSize, c.want_size);
    EXPECT_EQ(g.BGColor, c.want_bg);
    EXPECT_EQ(g.FGColor, c.want_fg);
    EXPECT_EQ(g.BGpalcol, machine::kDefaultPalette.colors[c.want_bg]);
    EXPECT_EQ(g.FGpalcol, machine::kDefaultPalette.colors[c.want_fg]);
    // The metrics must come from the corrected size: a request for 9 gives (640 - 16) / 32 = 19
    // columns.
    EXPECT_EQ(g.TextWidth, (640 - 4 * c.want_size) / (8 * c.want_size));
  }
}

// The screen as a screenshot shows it: the set of distinct colours among its pixels.
std::set<uint32_t> ScreenshotColours() {
  const std::string path = ::testing::TempDir() + "glyph-hidden.png";
  EXPECT_TRUE(hosts::picture::WriteGraphicsPng(path, machine::machine.fb));
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  EXPECT_TRUE(formats::ReadIndexedPng(path, &w, &h, &indices, rgb));
  std::remove(path.c_str());
  std::set<uint32_t> colours;
  // Collecting RGB values rather than indices makes two palette entries with the same colour count
  // once, which is what lets hidden text vanish from the set. The mask keeps the index inside
  // rgb's 16 entries.
  for (unsigned char i : indices) colours.insert(rgb[i & 15]);
  return colours;
}

void DrawSomeText() {
  g.CharNo = 2;
  GetCharPos();
  for (int b : {0x8C, int{'W'}, 0x40, 0xA9, 0x5E}) {
    PutAccentedChar(static_cast<int16_t>(b));
    g.iXPos = static_cast<int16_t>(g.iXPos + 8 * g.CharSize);
  }
}

TEST(InitSystem, TextStaysHiddenUntilRevealed) {
  struct Case {
    uint8_t bg, fg;
    bool seen_after_reveal;
  };
  // Revealing cannot show the text in two of the cases: 3 on 3 has equal colours, and with text
  // colour 0 the text shares palette entry 0 with the background, so setting that entry changes
  // the whole screen at once.
  const Case cases[] = {{0, 15, true}, {1, 14, true}, {3, 3, false}, {5, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colours " << int(c.bg) << "/" << int(c.fg));
    FreshScreen(3, false, c.bg, c.fg);
    DrawSomeText();
    EXPECT_EQ(ScreenshotColours().size(), 1u);
    // The reveal changes the palette, not the pixels: the text is already in the buffer under
    // index FGColor, and giving that entry its own hardware value back makes it visible.
    bgi::setpalette(g.FGColor, g.FGpalcol);
    EXPECT_EQ(ScreenshotColours().size(), c.seen_after_reveal ? 2u : 1u);
  }
}

TEST(InitSystemDeathTest, WithoutDisplayItPrintsTheMessageAndExitsWithZero) {
  const std::string out = ::testing::TempDir() + "glyph-nograph.txt";
  // EXPECT_EXIT runs the block in a child process and its matcher sees only stderr, so stdout is
  // sent to a file that the parent reads afterwards. Codes 9 and 8 mark a failed redirection and a
  // return from InitSystem, so neither can pass for the expected 0.
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "wb", stdout)) std::_Exit(9);
        static kovane_test::TestHost host;
        host.has_display = false;  // as on a machine without VGA
        machine::SetHost(&host);
        g = State{};
        g.CharSize = 4;
        InitSystem();
        std::_Exit(8);  // InitSystem must not come back
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(out.c_str());
  EXPECT_EQ(text.str(), "Chuong, trinh\x60 ngung,\x60. KOVANE can>\x60 EGA hay VGA\n");
}

}  // namespace
}  // namespace sys
