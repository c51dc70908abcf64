// The wait between attempts to reach the broker: 1 s, doubling, at most 60 s; back to 1 s once a
// session has held for a minute. A thousand boards that lost the broker together thus come back spread out
// instead of all at the same second.
#pragma once
#include <algorithm>
#include <chrono>

namespace remote::fleet {

class Backoff {
 public:
  static constexpr std::chrono::seconds kFirst{1};
  static constexpr std::chrono::seconds kLongest{60};

  std::chrono::seconds Next() {
    auto delay = delay_;
    delay_ = std::min(delay_ * 2, kLongest);
    return delay;
  }
  void Reset() { delay_ = kFirst; }

 private:
  std::chrono::seconds delay_ = kFirst;
};

}  // namespace remote::fleet
