// The unit tests' host.
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"

namespace kovane_test {
namespace {

bool CtrlHeld() { return (machine::machine.kbd.shift & machine::kShiftCtrl) != 0; }
void LetCtrlGo() { machine::machine.kbd.shift &= static_cast<uint8_t>(~machine::kShiftCtrl); }

}  // namespace

void TestHost::DeliverKeysDue() {
  while (!keys_at.empty() && keys_at.front().first <= now_ms) {
    machine::machine.kbd.queue.Offer(keys_at.front().second);
    keys_at.erase(keys_at.begin());
  }
}

void TestHost::HandOverKey() {
  machine::machine.kbd.queue.Offer(keys.front());
  keys.pop_front();
}

void TestHost::WaitUntil(int64_t deadline_ms, bool wake_on_input) {
  ++waits;
  if (on_wait) on_wait(deadline_ms);
  if (CtrlHeld() && release_ctrl_at_ms >= 0 && release_ctrl_at_ms <= deadline_ms) {
    // The max keeps the clock from running backwards when the release time has already passed.
    now_ms = std::max(now_ms, release_ctrl_at_ms);
    LetCtrlGo();
    if (wake_on_input) return;
  }
  // With the clock at 100, a key at 250 and a deadline of 1000, a wakeable wait ends at 250;
  // otherwise it runs to 1000 and delivers the key there.
  if (wake_on_input && !keys_at.empty() && keys_at.front().first <= deadline_ms)
    deadline_ms = std::max(now_ms, keys_at.front().first);
  now_ms = std::max(now_ms, deadline_ms);
  DeliverKeysDue();
}

void TestHost::WaitForInput() {
  if (!keys_at.empty()) {
    now_ms = std::max(now_ms, keys_at.front().first);
    DeliverKeysDue();
    return;
  }
  if (release_ctrl_at_ms >= 0 && CtrlHeld()) {
    now_ms = std::max(now_ms, release_ctrl_at_ms);
    LetCtrlGo();
    return;
  }
  if (keys.empty()) {
    ADD_FAILURE() << "the system waited for a key the test did not queue";
    // _Exit does not flush the stdio streams, so the failure message is pushed out first.
    std::fflush(nullptr);
    std::_Exit(3);
  }
  // The hook runs while the key is still in keys, so it sees the screen that the key answers.
  if (on_input_wait) on_input_wait();
  HandOverKey();
}

void TestHost::Poll() {
  now_ms += poll_cost_ms;
  DeliverKeysDue();
  if (release_ctrl_at_ms >= 0 && now_ms >= release_ctrl_at_ms) LetCtrlGo();
  if (!keys.empty() && hand_key_at_poll && hand_key_at_poll()) HandOverKey();
}

}  // namespace kovane_test
