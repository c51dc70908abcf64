// The alert, the blank and the schedule's turns of the running board.
#include "system/display/shows.h"

#include <cstdio>
#include <string>

#include "system/display/board.h"
#include "system/display/pacing.h"
#include "system/display/problems.h"
#include "system/display/run.h"
#include "system/display/run_internal.h"
#include "system/schedule/board_schedule.h"
#include "machine/dosfs/listed_name.h"
#include "machine/dosfs/news_file.h"
#include "machine/dosfs/textstream.h"
#include "machine/graphics/graphics.h"

namespace sys {
namespace {

bool showing_alert = false;
constexpr int kIdleTickMs = 1000;
constexpr int kReopenTicks = 10;  // a blank for want of a programme tries it again this often

// The show in force now, as the schedule was just looked at: another one is taken up; the same
// show named by another rule goes on as it is.
After TurnTo(const sys::InForce& now) {
  const bool same = sys::SameShow(now, ShowOnScreen());
  TakeUpShow(now);
  if (same) return After::Next;
  NotifyShowChanged();
  return After::Switch;
}

After ScheduleTurn() { return ScheduleOn() ? TurnTo(LookAtSchedule()) : After::Next; }

// Between two pages of the alert: only whether it is still up.
After BetweenAlertPages() {
  if (TimeIsUp()) return StopHere();
  return AlertUp() ? After::Next : After::AlertGone;
}

// The alert takes the screen. The programme's run is set aside; the alert file is shown from
// its start, opened afresh at each loop (so a file replaced while it shows is read anew), its
// last page shown before the next loop, for as long as it is up; then the programme goes on
// with the page after the one it was showing.
After ShowAlert() {
  const InterruptedRun programme = SetRunAside();
  showing_alert = true;
  After after = After::Next;
  while (after == After::Next) {
    machine::FileOrigin origin;
    g.bsNews = machine::OpenNewsFile(AlertPath().c_str(), &origin);
    if (!g.bsNews) break;  // gone between the look and the open
    g.run.news_utf8 = origin.converted;
    std::snprintf(g.cNews, sizeof g.cNews, "%s", kAlertNewsName);
    const PassMark before = Mark();
    BeginNews();
    after = ShowNewsFile(BetweenAlertPages);
    if (after == After::Next) after = FinishProgramme(BetweenAlertPages);
    CloseNews();
    // A file that draws nothing would loop without a wait: it is read again a tick later.
    if (after == After::Next && Mark() == before) {
      if (IdleTick(kIdleTickMs)) after = StopHere();
      else if (TimeIsUp()) after = StopHere();
      else if (!AlertUp()) break;
    }
  }
  CloseNews();
  showing_alert = false;
  TakeRunBack(programme);
  // Stopped inside the alert, the programme resumes later from its first byte not yet laid out.
  if (after == After::Stopped) return StopHere();
  ShowNews();
  return After::Next;
}

// The screen of a blank: the background's entry black and everything cleared, so that nothing
// at all shows, board included.
void BlackScreen() {
  bgi::setviewport(0, 0, 639, 479, 0);
  bgi::setpalette(g.BGColor, 0);
  bgi::clearviewport();
}

void EndBlack() {
  bgi::setpalette(g.BGColor, g.BGpalcol);
  PageFromTop();
}

// A programme that the schedule names is looked for beside the schedule file too, and only
// inside the board's folders; the name on the board becomes the one found.
machine::TextStream* OpenScheduled(const std::string& name) {
  const machine::ListedName found = machine::FindListedName(name.c_str(), SchedulePath());
  machine::TextStream* programme = nullptr;
  if (found.result == machine::ListedNameResult::Found) {
    SetProgrammeName(found.path.c_str());
    programme = machine::OpenText(found.path.c_str());
  }
  if (!programme) {
    const std::string why = found.result == machine::ListedNameResult::Found
                                ? machine::WhyCannotRead(found.path.c_str())
                                : found.why;
    NoteProgrammeUnopened(name, SchedulePath(), why + "; the screen stays blank");
  }
  return programme;
}

}  // namespace

bool ShowingAlert() { return showing_alert; }

After AtPageEnd() {
  if (TimeIsUp()) return StopHere();
  if (AlertUp() && ShowAlert() == After::Stopped) return After::Stopped;
  return ScheduleTurn();
}

After ProgrammeEnd() {
  if (!ScheduleOn()) return After::Next;
  const sys::InForce now = LookAtSchedule();
  if (g.fPageDrawn && !sys::SameShow(now, ShowOnScreen())) return FinishProgramme(AtPageEnd);
  return TurnTo(now);
}

// Once a second the host waits for a key (T and Esc stop as in a page wait), and the alert and
// the schedule are looked at.
After Blank() {
  BlackScreen();
  for (int tick = 1;; ++tick) {
    if (IdleTick(kIdleTickMs) || TimeIsUp()) {
      EndBlack();
      return StopHere();
    }
    if (AlertUp()) {
      EndBlack();
      if (ShowAlert() == After::Stopped) return After::Stopped;
      BlackScreen();
    }
    if (ScheduleTurn() == After::Switch) {
      EndBlack();
      return After::Switch;
    }
    if (tick % kReopenTicks == 0 && !ShowOnScreen().blank && OpenShow()) {
      EndBlack();
      return After::Next;
    }
  }
}

bool OpenShow() {
  CloseNews();
  g.cNews[0] = '\0';
  g.fCmd = 0;
  const sys::InForce& show = ShowOnScreen();
  if (show.blank) return false;
  const std::string name =
      show.source == sys::Source::CommandLine ? CommandLineProgramme() : show.programme;
  if (g.bsProg) machine::CloseText(g.bsProg);
  g.bsProg = nullptr;
  SetProgrammeName(name.c_str());
  // The board draws the programme's name over what stands there (the graphics set-up clears
  // it once a run): the old name is cleared away, as the news file's is.
  ClearProgrammeName();
  if (name.empty()) return false;
  BeginPass(true);
  // The command line's programme is opened as given.
  if (show.source == sys::Source::CommandLine) {
    g.bsProg = machine::OpenText(name.c_str());
    if (!g.bsProg) NoteProgrammeUnopened(name, "", machine::WhyCannotRead(name.c_str()));
  } else {
    g.bsProg = OpenScheduled(name);
  }
  if (g.bsProg) NoteProgrammeOpened();
  return g.bsProg != nullptr;
}

}  // namespace sys
