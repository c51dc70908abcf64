// The control board: each item's text, at its place, at size 2.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/state/state.h"
#include "system/display/board.h"
#include "system/display/pacing.h"
#include "system/display/screen.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"
#include "machine/fonts.h"
#include "machine/machine.h"
#include "support.h"
#include "support/local_time.h"

namespace {

using machine::machine;
using sys::g;

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.epoch_ms = kovane_test::LocalEpochMs(1996, 3, 5, 9, 5, 7);
    machine::SetHost(&host);
    kovane_test::ResetSystem(4);
    ASSERT_EQ(sys::InitSystem(), 0);
  }
  void TearDown() override { machine::SetHost(nullptr); }

  // Whether the board shows exactly `text` (8x8 font at size 2) with its top left at (x, y):
  // the cells are compared with the same text drawn alone on a blank surface.
  // Whether text stands at (x, y) in the board's lettering: the 8x8 font doubled, each glyph
  // 16x16 pixels, its set bits in the text colour and no other pixel of the cell in it. The
  // expected pixels come from the font data, not from the drawing code under test.
  ::testing::AssertionResult ShowsAt(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* glyph = machine::kFont8x8[static_cast<uint8_t>(text[i])];
      for (int dy = 0; dy < 16; ++dy) {
        for (int dx = 0; dx < 16; ++dx) {
          const bool ink = (glyph[dy / 2] >> (7 - dx / 2)) & 1;
          const int col = x + 16 * static_cast<int>(i) + dx, row = y + dy;
          if ((machine.fb.pixels[row][col] == g.FGColor) != ink)
            return ::testing::AssertionFailure() << "\"" << text << "\" differs at (" << col << ", "
                                                 << row << "): " << (ink ? "no ink" : "ink");
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  kovane_test::TestHost host;
};

TEST_F(BoardTest, TimeAndDateKeepTheirLeadingBlankAndGetTheirZeros) {
  sys::CtrlBoard();
  EXPECT_TRUE(ShowsAt(510, 20, " 9:05:07"));
  EXPECT_TRUE(ShowsAt(510, 2, " 5/03/96"));
}

// The date and time come from the wall clock each time they are drawn, so a wall clock set
// forward or back while the board runs shows at once, and a new date is drawn on a clear place.
struct WallStep {
  int64_t wall_ms;  // how far the wall clock moved; the machine clock does not move
  const char* date;
  const char* time;
};

class WallStepTest : public BoardTest, public ::testing::WithParamInterface<WallStep> {};

TEST_P(WallStepTest, DateAndTimeFollowTheWallClock) {
  sys::CtrlBoard();
  host.epoch_ms += GetParam().wall_ms;
  sys::CtrlBoard();
  EXPECT_TRUE(ShowsAt(510, 2, GetParam().date));
  EXPECT_TRUE(ShowsAt(510, 20, GetParam().time));
}

constexpr int64_t kHour = 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(Steps, WallStepTest,
                         ::testing::Values(WallStep{23 * kHour, " 6/03/96", " 8:05:07"},
                                           WallStep{-kHour, " 5/03/96", " 8:05:07"},
                                           WallStep{7 * 24 * kHour, "12/03/96", " 9:05:07"},
                                           WallStep{-24 * kHour, " 4/03/96", " 9:05:07"}));

TEST_F(BoardTest, DateIsRedrawnOnAClearPlaceAsTheDaysGoBy) {
  for (int day = 0; day < 8; ++day) {
    if (day > 0) host.now_ms += 24 * kHour;
    sys::CtrlBoard();
  }
  EXPECT_TRUE(ShowsAt(510, 2, "12/03/96"));
}

TEST_F(BoardTest, LabelsNamesAndSettingsStandAtTheirPlaces) {
  std::strcpy(g.cProg, "TODAY.CT");
  std::strcpy(g.cNews, "NEWS\\A.TXT");
  sys::CtrlBoard();
  EXPECT_TRUE(ShowsAt(2, 2, "CT:"));
  EXPECT_TRUE(ShowsAt(2, 20, "BT:"));
  EXPECT_TRUE(ShowsAt(300, 2, "P/D  T/D"));
  EXPECT_TRUE(ShowsAt(50, 2, "TODAY.CT"));
  EXPECT_TRUE(ShowsAt(50, 20, "A.TXT"));
  EXPECT_TRUE(ShowsAt(316, 20, "4"));
  EXPECT_TRUE(ShowsAt(380, 20, "."));
  EXPECT_TRUE(ShowsAt(396, 20, "35"));
  // Every board routine leaves the page's text size in force.
  EXPECT_EQ(bgi::textwidth("A"), 8 * g.CharSize);
}

struct DelayText {
  int16_t delay;
  const char* text;
};

class PageTimeTextTest : public BoardTest, public ::testing::WithParamInterface<DelayText> {};

TEST_P(PageTimeTextTest, PageTimeShowsAtLeastTwoDigits) {
  g.iDelay = GetParam().delay;
  sys::CtrlBoard();
  EXPECT_TRUE(ShowsAt(396, 20, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Delays, PageTimeTextTest,
                         ::testing::Values(DelayText{5, "05"}, DelayText{35, "35"},
                                           DelayText{120, "120"}));

struct NewsName {
  const char* path;
  const char* shown;
};

class NewsNameTest : public BoardTest, public ::testing::WithParamInterface<NewsName> {};

TEST_P(NewsNameTest, NewsNameIsThePartAfterTheLastSeparator) {
  std::strcpy(g.cNews, GetParam().path);
  sys::ShowNews();
  EXPECT_TRUE(ShowsAt(50, 20, GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Paths, NewsNameTest,
                         ::testing::Values(NewsName{"C:\\NEWS\\TODAY.TXT", "TODAY.TXT"},
                                           NewsName{"news/today.txt", "today.txt"},
                                           NewsName{"PLAIN.TXT", "PLAIN.TXT"}));

TEST_F(BoardTest, EmptyNewsNameLeavesItsBoxClear) {
  std::strcpy(g.cNews, "OLD.TXT");
  sys::ShowNews();
  g.cNews[0] = '\0';
  sys::ShowNews();
  for (int y = 20; y <= 36; ++y)
    for (int x = 50; x <= 256; ++x) ASSERT_EQ(machine.fb.Get(x, y), 0) << x << "," << y;
}

TEST_F(BoardTest, CountdownShowsThePageTimeWhenThePageIsUp) {
  machine.kbd.queue.Offer(0x011B);  // Esc at the first tick: the countdown stays at 35
  sys::NextPage();
  EXPECT_TRUE(ShowsAt(434, 20, " 35"));
}

}  // namespace
