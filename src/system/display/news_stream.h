// The news file in hand, read in blocks and laid out into pages that are drawn hidden and
// revealed at once. Shared inside the display module by the run loop and the shows: what is
// looked at between two pages is the caller's, so the stream knows nothing of the alert or
// the schedule.
#pragma once
#include <cstdint>
#include <cstdio>

#include "system/state/state.h"

namespace sys {

// What a page end leads to.
enum class After : uint8_t {
  Next,       // the next page of what is showing
  Stopped,    // the operator stopped the run (or the observer's time is up)
  Switch,     // the schedule put another show in force: it is taken up from its first entry
  AlertGone,  // inside the alert: the alert file is gone or empty
};

// What is looked at between two pages, after the page's wait: for the programme the alert and
// the schedule, for the alert whether it is still up.
using BetweenPages = After (*)();

// Where a pass of the programme left the page. Between two page ends the cursor only moves on,
// so a pass after which this is unchanged revealed no page and drew nothing.
struct PassMark {
  uint32_t pages;
  int16_t line, column;
  bool operator==(const PassMark&) const = default;
};
PassMark Mark();

// The text colour's palette entry set to the background: what is drawn stays unseen.
void Hide();
// The run ends here for the operator's stop (T or Esc), or as if for it.
After StopHere();

// Opens the news file just named (g.bsNews, g.cNews) on the board and reads its first block.
void BeginNews();
// A stopped run goes on: the block is read again from the first byte not yet laid out, so
// that the first line after the stop is a full line and not the tail the stopped page left.
void ResumeNews();
void CloseNews();
// Lays out the open news file from its block state to its end.
After ShowNewsFile(BetweenPages between);
// The programme has ended: a last page that never filled is shown like any other, rather than
// left hidden; a page on which nothing was drawn is not shown at all. A stop during that wait
// has nothing to resume.
After FinishProgramme(BetweenPages between);
// The next text starts at the top of a fresh page.
void PageFromTop();

// The run that the alert interrupts: the news file in hand, how far it was laid out, and
// whether the run was resuming after a stop.
struct InterruptedRun {
  FILE* news;
  char name[sizeof State::cNews];
  char block[sizeof RunState::cBlock];
  int16_t block_len, block_pos, more;
  int32_t shown;
  bool utf8;
  uint32_t id;
  uint8_t resuming;
};
// Takes the run out of the state, leaving no news file open and no stop to resume.
InterruptedRun SetRunAside();
// Puts it back as it was.
void TakeRunBack(const InterruptedRun& run);

}  // namespace sys
