// Waits and the date and time on the host's clock.

#include "machine/conio/console.h"
#include "support.h"
#include "support/local_time.h"

namespace console_test {
namespace {

TEST_F(ConsoleTest, DateAndTimeFollowTheClockInLocalTime) {
  UseScript("", kovane_test::LocalEpochMs(2024, 12, 31, 23, 59, 58));
  dos::delay(1230);
  dos::time t{};
  dos::date d{};
  dos::gettime(&t);
  dos::getdate(&d);
  EXPECT_EQ(t.ti_hour, 23);
  EXPECT_EQ(t.ti_min, 59);
  EXPECT_EQ(t.ti_sec, 59);
  EXPECT_EQ(t.ti_hund, 23);
  EXPECT_EQ(d.da_year, 2024);
  EXPECT_EQ(d.da_mon, 12);
  EXPECT_EQ(d.da_day, 31);

  dos::sleep(1);
  dos::getdate(&d);
  dos::gettime(&t);
  EXPECT_EQ(d.da_year, 2025);
  EXPECT_EQ(d.da_mon, 1);
  EXPECT_EQ(d.da_day, 1);
  EXPECT_EQ(t.ti_hour, 0);
  EXPECT_EQ(t.ti_sec, 0);
}

TEST_F(ConsoleTest, WaitsMoveTheClockByTheirLength) {
  dos::delay(100);
  EXPECT_EQ(host->NowMs(), 100);
  dos::sleep(3);
  EXPECT_EQ(host->NowMs(), 3100);
  dos::idle();
  EXPECT_EQ(host->NowMs(), 3150);  // a shift-state loop sleeps rather than spins
}

}  // namespace
}  // namespace console_test
