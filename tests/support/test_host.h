// The one host of the unit tests: a virtual clock that moves only when the system waits (or by
// a set cost at each look at the keyboard), keys the test hands over at set clock times or one
// at each wait for input, a Ctrl key let go at a set time, and hooks that look at the machine
// where a real host would present it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "machine/host.h"

namespace kovane_test {

class TestHost : public machine::Host {
 public:
  bool HasDisplay() override { return has_display; }
  int64_t NowMs() override { return now_ms; }
  int64_t WallMs() override { return epoch_ms + now_ms; }
  // Moves the clock to the deadline, delivering the timed keys it passes. Woken by input, it
  // stops early at a timed key or at the letting go of Ctrl that fall before the deadline.
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override;
  // Jumps to the next timed key, else lets a held Ctrl go at its time, else hands over the
  // next queued key. With none of them the test fails and the binary ends: the program would
  // hang there.
  void WaitForInput() override;
  // Charges poll_cost_ms, delivers the timed keys now due, lets Ctrl go when its time has come,
  // and hands over the next queued key at once when hand_key_at_poll says so.
  void Poll() override;
  // Takes nothing, as a scripted host on its virtual clock: nothing can come due between waits,
  // and whether the system calls this at all depends on real time (how fast the machine works),
  // so anything done here would make the tests' outcome depend on the machine's load.
  void PollBusy() override {}
  void Bell() override { ++bells; }

  bool has_display = true;  // false: a machine without a graphics adapter
  int64_t now_ms = 0;
  int64_t epoch_ms = 0;             // the wall-clock time of clock 0
  int64_t release_ctrl_at_ms = -1;  // -1: Ctrl is never let go by the host
  int64_t poll_cost_ms = 0;         // time that passes at each look at the keyboard
  // Keys that reach the keyboard when the clock passes their time, in time order. A wait for
  // a key jumps to the next of them.
  std::vector<std::pair<int64_t, uint16_t>> keys_at;
  std::deque<uint16_t> keys;  // BIOS codes, handed over one at each wait for input
  int waits = 0;              // calls of WaitUntil: where a window host presents and takes events
  int bells = 0;

  // Called at each timed wait before the clock moves, and just before a queued key is handed
  // over at a wait for input.
  std::function<void(int64_t deadline_ms)> on_wait;
  std::function<void()> on_input_wait;
  // Asked at each look at the keyboard while keys are queued: true hands the next one over.
  std::function<bool()> hand_key_at_poll;

 private:
  void DeliverKeysDue();
  void HandOverKey();
};

}  // namespace kovane_test
