// Local wall-clock times for tests that set a host's clock to a given day and hour.
#pragma once
#include <cstdint>
#include <ctime>

namespace kovane_test {

// Milliseconds since the Unix epoch of a local time (month 1-12), as the board's clock reads it.
inline int64_t LocalEpochMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

}  // namespace kovane_test
