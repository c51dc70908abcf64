// RunSystem from start to end: the order of start-up, the command-line files, the title
// screen, and the screen the program leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "system/console/programme.h"
#include "system/startup/startup.h"
#include "system/state/state.h"
#include "machine/fonts.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using machine::machine;
using sys::g;
using namespace ops_test;

constexpr const char* kCannotOpen = "Không mở được hồ sơ ";

class StartupTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    g = sys::State{};  // as the process starts: everything zero
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    dir = TempDir();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    (void)::chdir(home.c_str());
  }
  int Run(std::initializer_list<const char*> words) {
    std::vector<const char*> argv(words);
    return sys::RunSystem(static_cast<int>(argv.size()), argv.data());
  }
  // Every screen row blank, drawn with attribute `attr` from row `from` on.
  void ExpectBlankRows(int first, int last) {
    for (int r = first; r <= last; ++r) EXPECT_EQ(Row(r), "") << "row " << r;
  }
  std::string home, dir;
};

TEST_F(StartupTest, MissingFilesAreReportedSettingsFirstThenTheConsoleStartsWithoutAProgramme) {
  Keys({kSpace, 'N', kEnter});  // the title screen's key, then leave
  EXPECT_EQ(Run({"none.ct", "none.dc"}), 0);
  ASSERT_EQ(host.at_pause.size(), 2u);
  EXPECT_EQ(host.at_pause[0][3], std::string(kCannotOpen) + "none.dc");
  EXPECT_EQ(host.at_pause[1][3], std::string(kCannotOpen) + "none.ct");
  EXPECT_EQ(host.bells, 2);
  EXPECT_EQ(g.cProg[0], '\0');
  EXPECT_EQ(g.bsProg, nullptr);
  // Defaults after the title screen: magnification 4, page time 35, white (63) on black.
  EXPECT_EQ(g.CharSize, 4);
  EXPECT_EQ(g.iDelay, 35);
  EXPECT_EQ(g.FGColor, 15);
  EXPECT_EQ(g.BGColor, 0);
  EXPECT_EQ(g.CurPalette.size, 16);
  EXPECT_EQ(g.CurPalette.colors[6], 20);
}

// Where colour c lies on a surface, within rows [top, bottom].
struct Extent {
  int left = 640, right = -1, top = 480, bottom = -1;
  bool Empty() const { return right < 0; }
  int CentreX() const { return (left + right) / 2; }
};
Extent ExtentOf(const machine::Framebuffer& fb, int c, int top = 0, int bottom = 479) {
  Extent e;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < 640; ++x)
      if (fb.pixels[y][x] == c) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
      }
  return e;
}

TEST_F(StartupTest, TheTitleScreenWaitsInGraphicsAndLeavesTheConsoleFontLoaded) {
  std::string font(4096, '\x18');
  font[16 * 'A'] = '\x81';
  WriteFile(".", "VGAFONT.DAT", font);
  // F1's second code ';' is the first key the main menu reads, and matches nothing there.
  Keys({kF1, 'N', kEnter});
  Run({});
  ASSERT_GE(host.at_input.size(), 3u);
  EXPECT_TRUE(host.graphics_at_input[0]);
  EXPECT_FALSE(host.graphics_at_input[1]);
  EXPECT_EQ(host.cells_at_input[1].font[16 * 'A'], 0x81);
  EXPECT_EQ(host.at_input[1][21].substr(0, 5), "[T/C]");
  EXPECT_EQ(g.CharSize, 4);  // restored after the title's magnification 2
  EXPECT_EQ(std::memcmp(machine.text.font, machine::kFont8x16, 4096),
            0);  // and the built-in font at the end

  ASSERT_TRUE(host.first_graphics);
  const machine::Framebuffer& fb = *host.first_graphics;
  // The title: grey copies under light blue ones; the last copy centred on x = 320, one step
  // above and right of the grey ones.
  const Extent blue = ExtentOf(fb, 9, 0, 190);
  const Extent grey = ExtentOf(fb, 7, 0, 190);
  ASSERT_FALSE(blue.Empty());
  ASSERT_FALSE(grey.Empty());
  EXPECT_NEAR(blue.CentreX(), 318, 3);
  EXPECT_LT(blue.top, grey.top);
  EXPECT_GE(blue.top, 11);
  // The stroked credits: lines 1-2 light green, centred on x = 311, line 1's bottom at 400;
  // lines 3-4 light red below them.
  const Extent credits = ExtentOf(fb, 10, 360, 479);
  ASSERT_FALSE(credits.Empty());
  EXPECT_NEAR(credits.CentreX(), 311, 3);
  EXPECT_GT(credits.left, 0);  // nothing runs off the screen
  EXPECT_LT(credits.right, 639);
  const Extent notices = ExtentOf(fb, 12);
  ASSERT_FALSE(notices.Empty());
  EXPECT_GT(notices.top, 400);
  EXPECT_NEAR(notices.CentreX(), 311, 3);
  // The accented credits at magnification 2: the letters' rows of each line (marks rise above
  // them), starting in the first cell of the line's start column.
  const struct {
    int colour, top, left;
  } lines[] = {{10, 192, 136}, {10, 224, 72}, {11, 288, 88}, {11, 320, 104}};
  for (const auto& line : lines) {
    const Extent e = ExtentOf(fb, line.colour, line.top, line.top + 15);
    ASSERT_FALSE(e.Empty()) << line.top;
    EXPECT_GE(e.left, line.left) << line.top;
    EXPECT_LT(e.left, line.left + 16) << line.top;
    EXPECT_LE(e.right, 8 + 39 * 16) << line.top;
  }
}

TEST_F(StartupTest, SettingsNamedOnTheCommandLineAreUsedAndTheProgrammeIsOpened) {
  WriteFile(".", "s.dc", std::string("\x02\x00\x32\x00\x0E\x01", 6));
  WriteFile(".", "p.ct", "a.txt\n");
  Keys({kSpace, 'N', kEnter});
  Run({"p.ct", "s.dc", "ignored"});
  EXPECT_TRUE(host.at_pause.empty());
  EXPECT_EQ(g.CharSize, 2);
  EXPECT_EQ(g.iDelay, 50);
  EXPECT_EQ(g.FGColor, 14);
  EXPECT_EQ(g.BGColor, 1);
  EXPECT_STREQ(g.cProg, "p.ct");
  EXPECT_EQ(g.bsProg, nullptr);  // N closed it
}

// A first argument is opened whole however long; cProg, which the board shows, holds the part
// after the last separator, at most 15 characters.
TEST_F(StartupTest, AProgrammeNameLongerThanFifteenCharactersOpensWhole) {
  ::mkdir("kovane-board-folder", 0755);
  WriteFile("kovane-board-folder", "BANTIN.PRG", "a.txt\n");
  WriteFile(".", "abcdefghijklmnopqrstuvwxyz", "a.txt\n");
  WriteFile(".", "abcdefghijklmno", "a.txt\n");  // what a cut name would open
  const struct {
    const char* argument;
    const char* board;
  } cases[] = {
      {"kovane-board-folder/BANTIN.PRG", "BANTIN.PRG"},
      {"./kovane-board-folder\\BANTIN.PRG", "BANTIN.PRG"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
  };
  for (const auto& c : cases) {
    g = sys::State{};
    host.at_pause.clear();
    Keys({kSpace, 'B', kEnter, kEnter, 'N', kEnter});  // browse: the first entry shows
    Run({c.argument});
    EXPECT_TRUE(host.at_pause.empty()) << c.argument;
    EXPECT_STREQ(g.cProg, c.board) << c.argument;
    EXPECT_STREQ(sys::ProgrammeName(), c.argument);
    EXPECT_STREQ(g.cNews, "a.txt") << c.argument;
  }
}

TEST_F(StartupTest, ALongProgrammeNameThatDoesNotOpenIsReportedWholeAndForgotten) {
  Keys({kSpace, 'N', kEnter});
  Run({"no-such-folder/no-such-programme.ct"});
  ASSERT_EQ(host.at_pause.size(), 1u);
  EXPECT_NE(host.at_pause[0][3].find("no-such-folder/no-such-programme.ct"), std::string::npos);
  EXPECT_STREQ(g.cProg, "");
  EXPECT_STREQ(sys::ProgrammeName(), "");
}

TEST_F(StartupTest, LeavingAfterARunLeavesABlankScreenWithTheBuiltInFont) {
  WriteFile(".", "a.txt", "Tin v\xb8n.\r\n\x1a");
  WriteFile(".", "p.ct", "a.txt\r\n");
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "run stopped with Esc" : "run to the programme's end");
    g = sys::State{};
    machine = machine::Machine{};
    host.keys_during_runs = stopped;
    if (stopped) {
      Keys({kSpace, 'C', kEnter, kEsc, 'N', kEnter});
    } else {
      Keys({kSpace, 'C', kEnter, 'N', kEnter});
    }
    Run({"p.ct"});
    EXPECT_EQ(machine.mode, machine::DisplayMode::Text);
    EXPECT_EQ(std::memcmp(machine.text.font, machine::kFont8x16, 4096), 0);
    ExpectBlankRows(1, 25);
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(AttrAt(40, r), 7);
    EXPECT_EQ(machine.text.win_top, 21);
    EXPECT_EQ(machine.text.cur_x, 1);
    EXPECT_EQ(machine.text.cur_y, 1);
    EXPECT_EQ(g.bsNews, nullptr);
  }
  EXPECT_EQ(host.news_shown, std::vector<std::string>{"a.txt"});
}

TEST_F(StartupTest, LeavingAfterAListingKeepsTheListingOnRowsOneToTwenty) {
  WriteFile(".", "x1.t", "");
  WriteFile(".", "x2.t", "");
  Keys({kSpace, 'T', kEnter, 'L', kEnter});
  Type("x*.t");
  Keys({kEnter, kEsc, 'N', kEnter});
  Run({});
  EXPECT_EQ(Row(1), "x1.t           x2.t");
  ExpectBlankRows(2, 25);
  EXPECT_EQ(AttrAt(1, 21), 7);
}

}  // namespace
