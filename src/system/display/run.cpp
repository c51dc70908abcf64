// The bulletin run: the news files of the programme one after another, with the shows that
// take the screen between them.
#include "system/display/run.h"

#include <cstring>

#include "formats/programme_file.h"
#include "system/state/state.h"
#include "system/display/news_stream.h"
#include "system/display/problems.h"
#include "system/display/run_internal.h"
#include "system/display/screen.h"
#include "system/display/shows.h"
#include "system/schedule/board_schedule.h"
#include "machine/dosfs/files.h"
#include "machine/dosfs/listed_name.h"
#include "machine/dosfs/news_file.h"
#include "machine/dosfs/textstream.h"
#include "machine/host.h"

namespace sys {
namespace {

const RunObserver* observer = nullptr;
bool repeats = false;

// Wraps of the programme in a row across which nothing showed (no entry opened, or none held
// a byte that draws). At the second, one whole pass has shown nothing, and the run returns
// instead of going round at full speed, deaf to the operator.
struct Passes {
  PassMark mark = Mark();
  int empty_wraps = 0;

  void Restart() {
    mark = Mark();
    empty_wraps = 0;
  }
  bool NothingShownTwice() {
    const PassMark now = Mark();
    empty_wraps = now == mark ? empty_wraps + 1 : 0;
    mark = now;
    return empty_wraps >= 2;
  }
};

// What the run loop does once it looked for the next news file.
enum class Step : uint8_t {
  On,     // the run goes on: the news file is open (at a wrap: to the first entry)
  Again,  // the loop starts over: an entry did not open, or another show was taken up
  End,    // the run returns
};

// The show the schedule put in force is taken up from its first entry.
void TakeUp(Passes& passes) {
  OpenShow();
  passes.Restart();
}

// The programme was read to its end and starts again at its first entry.
Step Wrap(Passes& passes) {
  EndPass();
  const After end = ProgrammeEnd();
  if (end == After::Stopped) return Step::End;
  if (end == After::Switch) {
    TakeUp(passes);
    return Step::Again;
  }
  if (observer && observer->stop_at_wrap) {
    if (FinishProgramme(AtPageEnd) == After::Switch) TakeUp(passes);
    return Step::End;
  }
  if (passes.NothingShownTwice()) {
    FinishProgramme(AtPageEnd);
    return Step::End;
  }
  return Step::On;
}

// The programme file has no further entry: it ends with a line end.
Step LastEntry(Passes& passes) {
  // A repeating run goes round at once: the end-of-file indicator is set, so the next turn
  // wraps, and the pass ends and the schedule is looked at there, once.
  if (repeats) return Step::Again;
  EndPass();
  const After end = ProgrammeEnd();
  if (end == After::Stopped) return Step::End;
  if (end == After::Switch || FinishProgramme(AtPageEnd) == After::Switch) {
    TakeUp(passes);
    return Step::Again;
  }
  return Step::End;
}

// Takes the programme's next entry and opens it.
Step OpenNextNews(Passes& passes) {
  machine::PollWhileBusy();  // thousands of missing entries take long too
  if (machine::TextEof(g.bsProg)) {
    const Step wrapped = Wrap(passes);
    if (wrapped != Step::On) return wrapped;
  }
  g.run.fMore = GetNews();
  if (g.run.fMore == -1) return Step::Again;
  if (g.run.fMore == 0) return LastEntry(passes);
  BeginNews();
  return Step::On;
}

}  // namespace

void NotifyPageShown() {
  if (observer && observer->page_shown) observer->page_shown(observer->context);
}

void NotifyPageEnded() {
  if (observer && observer->page_ended) observer->page_ended(observer->context);
}

void NotifyShowChanged() {
  if (observer && observer->show_changed) observer->show_changed(observer->context);
}

bool TimeIsUp() {
  return observer && observer->until_wall_ms >= 0 &&
         machine::CurrentHost().WallMs() >= observer->until_wall_ms;
}

void SetRunObserver(const RunObserver* run_observer) { observer = run_observer; }
void SetRunRepeats(bool on) { repeats = on; }
bool RunStoppedByOperator() { return g.run.stopped; }

// The consoles check the programmes they write by the same piece size (formats/).
static_assert(sizeof g.cNews == formats::kProgrammePiece + 1);

int16_t GetNews() {
  if (machine::TextEof(g.bsProg)) machine::TextRewind(g.bsProg);
  char entry[sizeof g.cNews];
  if (!machine::TextGets(entry, sizeof entry, g.bsProg)) return 0;
  const size_t len = std::strlen(entry);
  if (len > 0 && entry[len - 1] == '\n') entry[len - 1] = '\0';
  std::memcpy(g.cNews, entry, sizeof g.cNews);
  CloseNews();
  // A directory, device or pipe named in a programme is skipped like a file that is missing.
  // A news file in UTF-8 is read as its code-page twin: the layout sees code-page bytes.
  const char* programme = machine::TextName(g.bsProg);
  machine::ListedName found = machine::FindListedName(g.cNews, machine::ReadingPath(programme));
  if (found.result == machine::ListedNameResult::Found) {
    machine::FileOrigin origin;
    g.bsNews = machine::OpenNewsFile(found.path.c_str(), &origin);
    g.run.news_utf8 = g.bsNews && origin.converted;
    if (!g.bsNews) {
      found.result = machine::ListedNameResult::Missing;
      found.why = machine::WhyCannotRead(found.path.c_str());
    }
  } else {
    g.run.news_utf8 = false;
  }
  NoteNewsEntry(programme, g.cNews, found);
  return g.bsNews ? 1 : -1;
}

void StartRun() {
  // The text screen is not put back first: the process ends, and the host's shutdown releases
  // the display.
  if (InitSystem() < 0) machine::Exit(0);
  if (g.fNew) {
    CloseNews();
    g.fNew = 0;
  }
  g.run.stopped = false;
  // The start of a run is a page end too: the alert or another show may be due.
  const After first = AtPageEnd();
  if (first == After::Stopped) return;
  if (first == After::Switch) {
    OpenShow();
  } else if (ScheduleOn()) {
    NotifyShowChanged();
  }
  Passes passes;
  // A run resumed in the middle of the programme (after a stop, a browse) tells nothing of
  // whether the programme's files open until its next pass.
  BeginPass(!g.bsNews && (machine::TextAtStart(g.bsProg) || machine::TextEof(g.bsProg)));
  for (;;) {
    if (!ScheduleOn() && !g.bsProg) return;  // nothing to run, as the console ensures
    if (!g.bsProg || ShowOnScreen().blank) {
      const After after = Blank();
      if (after == After::Stopped) return;
      if (after == After::Switch) OpenShow();  // after Next the blank has opened it
      passes.Restart();
      continue;
    }
    if (!g.bsNews) {
      const Step step = OpenNextNews(passes);
      if (step == Step::End) return;
      if (step == Step::Again) continue;
    }
    if (g.fCmd) {
      ResumeNews();
      g.fCmd = 0;
    }
    const After after = ShowNewsFile(AtPageEnd);
    if (after == After::Stopped) return;
    if (after == After::Switch) {
      TakeUp(passes);
      continue;
    }
    CloseNews();
    g.cNews[0] = '\0';
  }
}

}  // namespace sys
