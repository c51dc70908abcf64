// How many of the fleet link's lines about commands reach the log. Whoever may publish commands
// can send thousands a second; each is still carried out and answered, but past kLines lines in
// a window of kWindow the lines are counted instead of written, and the count is said once the
// window has passed. The board's log thus stays readable and its disk unfilled.
#pragma once
#include <chrono>
#include <cstdint>

namespace remote::fleet {

class LogRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLines = 30;
  static constexpr std::chrono::seconds kWindow{60};

  // Whether a line may be written at `now`; a line that may not is counted.
  bool Allow(Clock::time_point now);
  // The lines left out in a window that has passed by `now`, to be said before anything else
  // (then forgotten); 0 when there are none or their window is still open.
  int64_t LeftOut(Clock::time_point now);
  // The lines left out so far, whatever the window (the link stops); then forgotten.
  int64_t LeftOutAtEnd();

 private:
  void Roll(Clock::time_point now);

  bool started_ = false;
  Clock::time_point window_start_{};
  int written_ = 0;       // in the current window
  int64_t left_out_ = 0;  // in the current window
  int64_t to_say_ = 0;    // from windows that have passed
};

}  // namespace remote::fleet
