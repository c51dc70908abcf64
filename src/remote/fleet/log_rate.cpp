/*
 * Counts lines in windows that begin with the first call after the previous one ran out, not on a
 * fixed grid; each query about a moment rolls the window first.
 */
#include "remote/fleet/log_rate.h"

namespace remote::fleet {

void LogRate::Roll(Clock::time_point now) {
  if (started_ && now - window_start_ < kWindow) return;
  started_ = true;
  window_start_ = now;
  written_ = 0;
  // Added, not assigned: a count nobody has collected yet must survive the next window.
  to_say_ += left_out_;
  left_out_ = 0;
}

bool LogRate::Allow(Clock::time_point now) {
  Roll(now);
  if (written_ < kLines) {
    ++written_;
    return true;
  }
  ++left_out_;
  return false;
}

int64_t LogRate::LeftOut(Clock::time_point now) {
  Roll(now);
  int64_t n = to_say_;
  to_say_ = 0;
  return n;
}

int64_t LogRate::LeftOutAtEnd() {
  int64_t n = to_say_ + left_out_;
  to_say_ = left_out_ = 0;
  return n;
}

}  // namespace remote::fleet
