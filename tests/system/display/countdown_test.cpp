// The page wait's countdown: each count's pixels are those of the box cleared and the count
// written anew, whichever letters a tick rewrites.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "system/state/state.h"
#include "system/display/countdown.h"
#include "system/display/screen.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using machine::machine;

class CountdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::SetHost(&host);
    kovane_test::ResetSystem(4);
    ASSERT_EQ(sys::InitSystem(), 0);
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
    // Old ink in the box, in its margins, and under the letters' cells below it.
    for (int x = 430; x < 520; ++x)
      for (int y = 16; y < 38; ++y)
        if ((x * 7 + y * 3) % 5 == 0) machine.fb.Put(x, y, static_cast<uint8_t>(1 + (x + y) % 14));
  }
  void TearDown() override { machine::SetHost(nullptr); }

  // The box cleared and n written with "%3i", drawn on a copy of `before`.
  static std::unique_ptr<machine::Framebuffer> Reference(const machine::Framebuffer& before,
                                                         int16_t n) {
    const auto now = std::make_unique<machine::Framebuffer>(machine.fb);
    machine.fb = before;
    char text[8];
    std::snprintf(text, sizeof text, "%3i", n < 0 ? 0 : n);
    bgi::bar(434, 18, 486, 34);
    bgi::outtextxy(434, 20, text);
    auto expected = std::make_unique<machine::Framebuffer>(machine.fb);
    machine.fb = *now;
    return expected;
  }

  // Draws n and expects the screen the reference drawing gives.
  void DrawAndCompare(sys::Countdown& countdown, int16_t n) {
    const auto before = std::make_unique<machine::Framebuffer>(machine.fb);
    countdown.Draw(n);
    EXPECT_EQ(sys::g.countdown, n);
    const auto expected = Reference(*before, n);
    for (int y = 0; y < machine::kScreenHeight; ++y)
      ASSERT_EQ(std::memcmp(machine.fb.pixels[y], expected->pixels[y], machine::kScreenWidth), 0)
          << "count " << n << " differs on row " << y;
  }

  kovane_test::TestHost host;
};

struct Counts {
  const char* name;
  std::vector<int16_t> counts;
  // Done before the count of the same index: something else draws, or the style changes.
  std::function<void(size_t)> between;
};
void PrintTo(const Counts& c, std::ostream* os) { *os << c.name; }

class CountdownSequenceTest : public CountdownTest, public ::testing::WithParamInterface<Counts> {};

TEST_P(CountdownSequenceTest, EveryCountLooksAsTheBoxClearedAndWrittenAnew) {
  sys::Countdown countdown;
  const Counts& c = GetParam();
  for (size_t i = 0; i < c.counts.size(); ++i) {
    if (c.between) c.between(i);
    DrawAndCompare(countdown, c.counts[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, CountdownSequenceTest,
    ::testing::Values(
        Counts{"LastDigit", {35, 34, 33, 32, 31, 30, 29, 20, 19, 11, 10, 9, 1, 0, 0}, {}},
        Counts{"HundredsAndPadding", {120, 119, 110, 100, 99, 10, 9, 0}, {}},
        // Four and five letters reach past the box's right edge.
        Counts{"LongerThanTheBox", {32767, 10000, 9999, 1000, 999, 1000, 5}, {}},
        Counts{"BelowZeroShowsZero", {1, -1, 0, -5}, {}},
        Counts{"InkInTheBoxBetweenTicks",
               {35, 34, 33, 32},
               [](size_t i) {
                 if (i == 0) return;
                 machine.fb.Put(440, 25, 9);  // the first letter's cell, which stays blank
                 machine.fb.Put(484, 19, 9);  // the box beyond the letters
                 machine.fb.Put(452, 35, 0);  // under the box, where a letter's foot stands
               }},
        Counts{"ColourChangedBetweenTicks",
               {35, 34, 33},
               [](size_t i) {
                 if (i > 0) bgi::setcolor(static_cast<int>(3 + i));
               }},
        // Letters that stand above the text's row reach into the box's top rows.
        Counts{"BottomJustified",
               {35, 34, 30, 29},
               [](size_t i) {
                 if (i == 0) bgi::settextjustify(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
               }},
        Counts{"CentreJustified",
               {35, 34, 30, 29},
               [](size_t i) {
                 if (i == 0) bgi::settextjustify(bgi::LEFT_TEXT, bgi::CENTER_TEXT);
               }},
        Counts{"ClippedByTheViewport",
               {35, 34, 29, 28},
               [](size_t i) {
                 if (i == 2) bgi::setviewport(0, 0, 470, 30, 1);
               }}),
    [](const ::testing::TestParamInfo<Counts>& p) { return p.param.name; });

// The window compares and sends what the drawing marked as changed: a tick that changes only
// the last digit marks only that digit's cell.
TEST_F(CountdownTest, ATickThatChangesTheLastDigitMarksOnlyItsCell) {
  sys::Countdown countdown;
  countdown.Draw(35);
  machine.fb.dirty = machine::DirtyRect{};
  countdown.Draw(34);
  const machine::DirtyRect d = machine.fb.dirty;
  ASSERT_FALSE(d.Empty());
  EXPECT_GE(d.x0, 434 + 2 * 16);
  EXPECT_LE(d.x1, 434 + 3 * 16 - 1);
  EXPECT_GE(d.y0, 20);
  EXPECT_LE(d.y1, 35);
}

// A new wait knows nothing of the screen the last one left: its first count is drawn whole.
TEST_F(CountdownTest, ANewWaitDrawsItsFirstCountWhole) {
  {
    sys::Countdown first;
    DrawAndCompare(first, 35);
  }
  machine.fb.dirty = machine::DirtyRect{};
  sys::Countdown second;
  DrawAndCompare(second, 35);
  EXPECT_EQ(machine.fb.dirty.x0, 434);
  EXPECT_EQ(machine.fb.dirty.x1, 486);
}

}  // namespace
