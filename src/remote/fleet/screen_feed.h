// When the fleet link publishes the board's thumbnail (kovane/ID/screen): only when the screen
// changed, and at most once every kInterval. The link's feed thread steps it with the latest
// snapshot and its own clock; it never builds a picture itself, it asks the board for one
// (BoardLink::RequestPicture), so that the board builds one picture per thumbnail rather than
// one per change of its screen.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "remote/board_link.h"

namespace remote::fleet {

class ScreenFeed {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{5};

  struct Step {
    bool ask_picture = false;  // the board should build a picture of its screen
    std::vector<uint8_t> png;  // a thumbnail to publish; empty: nothing to publish
  };

  // What to do at `now` with the latest snapshot.
  Step Next(const remote::Snapshot& latest, Clock::time_point now);
  // A new session, or a publication that failed: the last thumbnail goes out again at the next
  // step (a broker restarted without persistence has lost the retained one).
  void Resend() { resend_ = true; }

 private:
  uint64_t shown_frame_ = 0;  // the frame of the last thumbnail made
  uint64_t asked_frame_ = 0;  // the frame when a picture was asked for; 0: none asked
  bool any_ = false;          // a thumbnail was published
  bool resend_ = false;
  Clock::time_point next_allowed_{};
  std::vector<uint8_t> last_indices_;
  std::array<uint32_t, 16> last_rgb_{};
  std::vector<uint8_t> last_png_;
};

}  // namespace remote::fleet
