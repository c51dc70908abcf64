// The rate of the fleet link's lines about commands, on a clock of the test's own: a burst is
// written, a flood is counted, and the count is said once its window has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "remote/fleet/log_rate.h"

namespace {

using remote::fleet::LogRate;
using namespace std::chrono_literals;

const LogRate::Clock::time_point t0 = LogRate::Clock::time_point{} + 1000h;

TEST(LogRateTest, AFloodIsCountedAndTheCountIsSaidOnceItsWindowHasPassed) {
  LogRate rate;
  int written = 0;
  for (int i = 0; i < 1000; ++i) written += rate.Allow(t0 + i * 1ms);
  EXPECT_EQ(written, LogRate::kLines);
  EXPECT_EQ(rate.LeftOut(t0 + LogRate::kWindow - 1ms), 0) << "said before the window ended";
  EXPECT_EQ(rate.LeftOut(t0 + LogRate::kWindow), 1000 - LogRate::kLines);
  EXPECT_EQ(rate.LeftOut(t0 + LogRate::kWindow + 1s), 0) << "said twice";
  EXPECT_TRUE(rate.Allow(t0 + LogRate::kWindow + 1s)) << "lines do not pass again";
}

TEST(LogRateTest, TheCountIsSaidBeforeTheFirstLineOfTheNextWindow) {
  LogRate rate;
  for (int i = 0; i < LogRate::kLines + 7; ++i) rate.Allow(t0);
  // The link asks for the count first whenever a line comes; the line then passes.
  auto later = t0 + LogRate::kWindow + 5s;
  EXPECT_EQ(rate.LeftOut(later), 7);
  EXPECT_TRUE(rate.Allow(later));
}

TEST(LogRateTest, AFloodThatGoesOnWritesABurstAndOneCountPerWindow) {
  LogRate rate;
  int64_t written = 0, counted = 0, counts = 0, heard = 0;
  // 100 lines a second for ten minutes, the link looking at the count every second.
  for (int s = 0; s < 600; ++s) {
    for (int i = 0; i < 100; ++i, ++heard) written += rate.Allow(t0 + s * 1s + i * 10ms);
    int64_t n = rate.LeftOut(t0 + (s + 1) * 1s);
    counted += n;
    counts += n > 0;
  }
  counted += rate.LeftOutAtEnd();
  EXPECT_EQ(written, 10 * LogRate::kLines);
  EXPECT_EQ(counts, 10);  // one for each window, the last as the ten minutes end
  EXPECT_EQ(written + counted, heard) << "a line neither written nor counted";
}

TEST(LogRateTest, LinesBelowTheRateAreAllWritten) {
  LogRate rate;
  for (int s = 0; s < 3600; s += 3) {
    ASSERT_EQ(rate.LeftOut(t0 + s * 1s), 0);
    ASSERT_TRUE(rate.Allow(t0 + s * 1s)) << "at " << s << " s";
  }
  EXPECT_EQ(rate.LeftOutAtEnd(), 0);
}

TEST(LogRateTest, AtTheEndTheCountOfAnOpenWindowIsSaidToo) {
  LogRate rate;
  for (int i = 0; i < LogRate::kLines + 3; ++i) rate.Allow(t0);
  EXPECT_EQ(rate.LeftOut(t0 + 1s), 0);
  EXPECT_EQ(rate.LeftOutAtEnd(), 3);
  EXPECT_EQ(rate.LeftOutAtEnd(), 0);
}

}  // namespace
