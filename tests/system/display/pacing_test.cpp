// The page wait: its length, the keys that shorten, pause or stop it, and the cleared text area.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "system/state/state.h"
#include "system/display/pacing.h"
#include "system/display/run.h"
#include "system/display/screen.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using machine::machine;
using sys::g;

constexpr uint16_t kSpace = 0x3920, kEsc = 0x011B, kUpperT = 0x1454, kLowerT = 0x1474,
                   kLowerX = 0x2D78, kF1 = 0x3B00;

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::SetHost(&host);
    kovane_test::ResetSystem(4);
    ASSERT_EQ(sys::InitSystem(), 0);
  }
  void TearDown() override { machine::SetHost(nullptr); }

  void Queue(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) machine.kbd.queue.Offer(k);
  }
  // The page wait's length in milliseconds of the host's clock.
  int64_t TimedNextPage() {
    const int64_t start = host.now_ms;
    sys::NextPage();
    return host.now_ms - start;
  }

  kovane_test::TestHost host;
};

struct PageTime {
  int16_t delay;
  int64_t ms;
};

class PageTimeTest : public PacingTest, public ::testing::WithParamInterface<PageTime> {};

TEST_P(PageTimeTest, WaitLastsOneTickMoreThanThePageTime) {
  g.iDelay = GetParam().delay;
  EXPECT_EQ(TimedNextPage(), GetParam().ms);
  EXPECT_EQ(g.fCmd, 0);
}

INSTANTIATE_TEST_SUITE_P(Times, PageTimeTest,
                         ::testing::Values(PageTime{35, 3600}, PageTime{0, 100}, PageTime{-1, 10},
                                           PageTime{-300, 10}));

TEST_F(PacingTest, TicksKeepToTheirGridWhenEachLookAtTheKeyboardTakesTime) {
  host.poll_cost_ms = 30;  // two looks per tick: 60 ms of the 100 spent outside the wait
  EXPECT_EQ(TimedNextPage(), 3600);
}

TEST_F(PacingTest, DrawingTheNextPageDoesNotLengthenTheIntervalBetweenPages) {
  g.iDelay = 0;
  sys::NextPage();
  const int64_t first_end = host.now_ms;
  host.now_ms += 30;  // the next page takes 30 ms to draw
  sys::NextPage();
  EXPECT_EQ(host.now_ms - first_end, 100);
  host.now_ms += 500;  // a page that follows much later (a resumed run) gets its full ticks
  EXPECT_EQ(TimedNextPage(), 100);
}

TEST_F(PacingTest, NextPageResetsTheLineButKeepsTheColumn) {
  g.LineNo = 6;
  g.CharNo = 7;
  g.fNewPage = 1;
  sys::NextPage();
  EXPECT_EQ(g.LineNo, 1);
  EXPECT_EQ(g.CharNo, 7);
  EXPECT_EQ(g.fNewPage, 0);
}

class StopKeyTest : public PacingTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(StopKeyTest, KeyStopsTheRunAtOnceAndClearsTheTextArea) {
  machine.fb.Put(300, 200, 15);  // text area
  machine.fb.Put(300, 10, 15);   // control board
  Queue({GetParam()});
  EXPECT_EQ(TimedNextPage(), 0);
  EXPECT_EQ(g.fCmd, 1);
  EXPECT_EQ(machine.fb.Get(300, 200), 0);
  EXPECT_EQ(machine.fb.Get(300, 10), 15);
}

INSTANTIATE_TEST_SUITE_P(TtEsc, StopKeyTest, ::testing::Values(kUpperT, kLowerT, kEsc));

TEST_F(PacingTest, SpacePausesAndDropsKeysUntilTheNextSpaceWhichEndsTheWait) {
  Queue({kSpace, kEsc, kUpperT, kSpace});
  EXPECT_EQ(TimedNextPage(), 0);
  EXPECT_EQ(g.fCmd, 0);
  EXPECT_TRUE(machine.kbd.queue.Empty());
}

struct DroppedKeys {
  const char* name;
  std::vector<uint16_t> keys;
};

class DroppedKeyTest : public PacingTest, public ::testing::WithParamInterface<DroppedKeys> {};

TEST_P(DroppedKeyTest, KeysAreDroppedAndTheCountdownGoesOn) {
  Queue(GetParam().keys);
  EXPECT_EQ(TimedNextPage(), 3600);
  EXPECT_EQ(g.fCmd, 0);
  EXPECT_TRUE(machine.kbd.queue.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DroppedKeyTest,
    ::testing::Values(DroppedKeys{"FunctionKeyTakesTheTAfterIt", {kF1, kUpperT}},
                      DroppedKeys{"FunctionKeyTakesTheEscAfterIt", {kF1, kEsc}},
                      DroppedKeys{"PlainLetter", {kLowerX}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A function key halts the countdown until the key after it comes; then the countdown goes on
// from where it stood, with full ticks. The wait lasts the page time and the halt.
struct Halt {
  int64_t function_key_at, partner_at, page_ms;
};

class HaltTest : public PacingTest, public ::testing::WithParamInterface<Halt> {};

TEST_P(HaltTest, CountdownGoesOnFromWhereItStoodAfterTheHalt) {
  host.keys_at = {{GetParam().function_key_at, kF1}, {GetParam().partner_at, kUpperT}};
  EXPECT_EQ(TimedNextPage(), GetParam().page_ms);
  EXPECT_EQ(g.fCmd, 0);
  EXPECT_TRUE(machine.kbd.queue.Empty());
}

// F1 reaches the keyboard during a tick's wait and is seen at the next tick (1.1 s), which
// then stands still until its partner comes.
INSTANTIATE_TEST_SUITE_P(Halts, HaltTest,
                         ::testing::Values(Halt{1050, 2000, 3600 + 900},
                                           Halt{1050, 5000, 3600 + 3900}, Halt{0, 0, 3600},
                                           Halt{3450, 3460, 3600 + 0}));

TEST_F(PacingTest, NegativePageTimePresentsEachPageInAWaitOfItsOwn) {
  g.iDelay = -1;
  const int64_t start = host.now_ms;
  for (int page = 0; page < 5; ++page) sys::NextPage();
  EXPECT_EQ(host.now_ms - start, 50);  // one wait of 10 ms a page
  EXPECT_EQ(host.waits, 5);
  // Pages that take longer than that to draw are each still presented.
  for (int page = 0; page < 5; ++page) {
    host.now_ms += 30;
    sys::NextPage();
  }
  EXPECT_EQ(host.waits, 10);
}

TEST_F(PacingTest, HeldCtrlEndsTheWaitWhenLetGoAndLeavesTypedKeysForTheNextPage) {
  machine.kbd.shift = machine::kShiftCtrl;
  host.release_ctrl_at_ms = 1234;
  Queue({kUpperT});
  const int64_t ms = TimedNextPage();
  EXPECT_GE(ms, 1234);
  EXPECT_LT(ms, 3600);
  EXPECT_EQ(g.fCmd, 0);
  EXPECT_EQ(machine.kbd.queue.Size(), 1u);
  // The key is seen at the next page.
  EXPECT_EQ(TimedNextPage(), 0);
  EXPECT_EQ(g.fCmd, 1);
}

TEST_F(PacingTest, NegativePageTimeStillLetsTheOperatorStop) {
  g.iDelay = -1;
  Queue({kEsc});
  sys::NextPage();
  EXPECT_EQ(g.fCmd, 1);
}

TEST(CheckCmdTest, OnlyTAndEscStop) {
  kovane_test::ResetSystem(4);
  for (int c = 1; c < 256; ++c) {
    g.fCmd = 0;
    const bool stops = c == 'T' || c == 27;
    EXPECT_EQ(sys::CheckCmd(static_cast<uint8_t>(c)), stops ? 1 : 0) << c;
    EXPECT_EQ(g.fCmd, stops ? 1 : 0) << c;
  }
}

}  // namespace
