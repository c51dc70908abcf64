// Page pacing: the page wait with its countdown and the operator's keys, then the cleared
// text area.
#include <algorithm>
#include <cstdint>

#include "system/state/state.h"
#include "system/display/pacing.h"
#include "system/display/board.h"
#include "system/display/countdown.h"
#include "system/display/run.h"
#include "system/display/run_internal.h"
#include "machine/conio/console.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace sys {
namespace {

constexpr int kTickMs = 100;
// A page time below 0 has no tick, but its pages still come no faster than this, so that each
// is presented and the window is looked after between them.
constexpr int kShortestPageMs = 10;
constexpr uint8_t kSpace = 32;

uint8_t UpperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

bool CtrlHeld() { return (dos::bioskey(2) & machine::kShiftCtrl) != 0; }

enum class Look : uint8_t {
  GoOn,    // nothing for the wait, or a key that is dropped
  Halted,  // a function or cursor key: the wait stood still until the key after it came
  Ended,   // the page wait ends now
};

// One look at the operator. Ctrl is looked at before the key buffer, so a key typed together
// with Ctrl stays for the next page.
Look LookAtOperator() {
  if (CtrlHeld()) {
    while (CtrlHeld()) dos::idle();
    return Look::Ended;
  }
  if (dos::bioskey(1) == 0) return Look::GoOn;
  const uint8_t c = UpperAscii(static_cast<uint8_t>(dos::bioskey(0) & 0xFF));
  if (c == kSpace) {
    // The pause: every key but the next SPACE is dropped; that SPACE ends the wait.
    g.waiting = Waiting::Paused;
    while ((dos::bioskey(0) & 0xFF) != kSpace) {}
    g.waiting = Waiting::Page;
    return Look::Ended;
  }
  if (c == 0) {
    CheckCmd(c);
    return Look::Halted;
  }
  return CheckCmd(c) == 1 ? Look::Ended : Look::GoOn;
}

int64_t Now() { return machine::CurrentHost().NowMs(); }

void WaitUntilMs(int64_t deadline) {
  const int64_t now = Now();
  if (deadline > now) dos::delay(static_cast<unsigned>(deadline - now));
}

// The end of tick number `tick` counted from the page's start: the ticks keep to a fixed grid,
// so the time spent drawing the countdown does not lengthen the page.
int64_t TickEnd(int64_t start_ms, int64_t tick) { return start_ms + (tick + 1) * kTickMs; }

// A page's ticks start where the previous page wait ended when the next page followed within a
// tick (the time spent drawing it is then taken from its first tick, not added to the page), so
// that the interval between pages is exactly their ticks; otherwise (the first page of a run, a
// pause, a resumed run) they start now.
int64_t PageStart() {
  const int64_t now = Now();
  const RunState& r = g.run;
  if (r.has_last_page_end && now >= r.last_page_end_ms && now - r.last_page_end_ms < kTickMs)
    return r.last_page_end_ms;
  return now;
}

void RecordPageEnd(int64_t at_ms) {
  g.run.last_page_end_ms = at_ms;
  g.run.has_last_page_end = true;
}

}  // namespace

int16_t CheckCmd(uint8_t c) {
  if (c == 0) {
    dos::bioskey(0);  // the scan code's key: the next key is dropped, whatever it is
    return 0;
  }
  if (c == 'T' || c == 27) {
    g.fCmd = 1;
    return 1;
  }
  return 0;
}

bool IdleTick(int ms) {
  if (!dos::keyready_by(Now() + ms)) return false;
  // A key without a character is dropped alone: waiting for its partner, as the page wait
  // does, would hold the schedule and the alert unlooked-at.
  const uint8_t c = UpperAscii(static_cast<uint8_t>(dos::bioskey(0) & 0xFF));
  return c != 0 && CheckCmd(c) == 1;
}

void NextPage() {
  g.LineNo = 1;
  g.fNewPage = 0;
  g.fPageDrawn = 0;
  ShowTime();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
  int64_t start = PageStart();
  g.waiting = Waiting::Page;
  int64_t end = -1;  // the last tick's end when the countdown runs out; -1 when a key ended it
  if (g.iDelay < 0) {
    // No tick at all. The keyboard is still looked at once, so that such a run can be stopped,
    // and the page is held for the shortest page time. The wait is made even when drawing the
    // page took longer: the host presents the page and takes its events only in a wait.
    NotifyPageShown();
    if (LookAtOperator() != Look::Ended) {
      end = start + kShortestPageMs;
      dos::delay(static_cast<unsigned>(std::max<int64_t>(end - Now(), 0)));
    }
  }
  int64_t tick = 0;
  Countdown countdown;
  for (int n = g.iDelay; n >= 0; --n, ++tick) {
    countdown.Draw(static_cast<int16_t>(n));
    if (tick == 0) NotifyPageShown();
    const Look look = LookAtOperator();
    if (look == Look::Ended) break;
    // The time the wait stood still for a function key's partner is not the page's: the grid
    // starts afresh, and this tick runs its full length from now.
    if (look == Look::Halted) start = Now() - tick * kTickMs;
    WaitUntilMs(TickEnd(start, tick));
    if (n == 0) end = TickEnd(start, tick);
  }
  RecordPageEnd(end >= 0 ? end : Now());
  g.waiting = Waiting::Other;
  NotifyPageEnded();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, g.CharSize);
  bgi::setviewport(0, 36, 639, 479, 0);
  bgi::clearviewport();
  bgi::setviewport(0, 0, 639, 479, 0);
}

}  // namespace sys
