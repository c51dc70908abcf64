// Waits and the date and time, all from the current host's clock.
#include <ctime>

#include "machine/conio/console.h"
#include "machine/host.h"

namespace dos {
namespace {

// The deadline is absolute on the host's own clock; false keeps key input from ending the wait
// early.
void Wait(int64_t ms) {
  auto& host = machine::CurrentHost();
  host.WaitUntil(host.NowMs() + ms, false);
}

}  // namespace

void delay(unsigned milliseconds) { Wait(milliseconds); }
// Widened before multiplying, since a 32-bit product would wrap above 4,294,967 seconds.
void sleep(unsigned seconds) { Wait(static_cast<int64_t>(seconds) * 1000); }

void gettime(struct time* t) {
  int hundredths = 0;
  const struct tm local = machine::LocalWallTime(&hundredths);
  t->ti_hour = static_cast<uint8_t>(local.tm_hour);
  t->ti_min = static_cast<uint8_t>(local.tm_min);
  t->ti_sec = static_cast<uint8_t>(local.tm_sec);
  t->ti_hund = static_cast<uint8_t>(hundredths);
}

void getdate(struct date* d) {
  const struct tm local = machine::LocalWallTime();
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give January 2024.
  d->da_year = local.tm_year + 1900;
  d->da_mon = static_cast<char>(local.tm_mon + 1);
  d->da_day = static_cast<char>(local.tm_mday);
}

}  // namespace dos

namespace machine {

struct tm LocalWallTime(int* hundredths) {
  const int64_t ms = CurrentHost().WallMs();
  int64_t seconds = ms / 1000;
  int64_t rest = ms % 1000;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 ms becomes second -1
  // with 999 ms left, hundredths 99.
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  const time_t t = static_cast<time_t>(seconds);
  // localtime_r need not read TZ itself.
  tzset();
  struct tm local {};
  localtime_r(&t, &local);
  if (hundredths) *hundredths = static_cast<int>(rest / 10);
  return local;
}

}  // namespace machine
