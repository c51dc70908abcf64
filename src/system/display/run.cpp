// The bulletin run: the news files of the programme one after another, read in blocks, laid
// out into pages that are drawn hidden and revealed at once.
#include "system/display/run.h"
#include "system/display/board.h"
#include "system/display/pacing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "formats/programme_file.h"
#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/run_internal.h"
#include "system/display/problems.h"
#include "system/display/screen.h"
#include "system/schedule/board_schedule.h"
#include "machine/dosfs/files.h"
#include "machine/dosfs/listed_name.h"
#include "machine/dosfs/news_file.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/dosfs/textstream.h"

namespace kovane {
namespace {

constexpr int kFirstBlock = 1025;
constexpr int kNextBlock = 1024;

const RunObserver* observer = nullptr;
bool repeats = false;

// Where a pass of the programme left the page. Between two page ends the cursor only moves on,
// so a pass after which this is unchanged revealed no page and drew nothing.
struct PassMark {
  uint32_t pages;
  int16_t line, column;
  bool operator==(const PassMark&) const = default;
};

PassMark Mark() { return {g.run.pages_revealed, g.LineNo, g.CharNo}; }

void Hide() { bgi::setpalette(g.FGColor, g.BGpalcol); }
void Reveal() { bgi::setpalette(g.FGColor, g.FGpalcol); }

// A short read ends the news file whether the end or a read error caused it: an error left
// unseen would have the read-ahead position and read the same bytes for ever.
bool NewsAtEnd() { return std::feof(g.bsNews) || std::ferror(g.bsNews); }

void ReadBlock(int size) {
  RunState& r = g.run;
  r.iBlockLen = static_cast<int16_t>(std::fread(r.cBlock, 1, static_cast<size_t>(size), g.bsNews));
  r.cBlock[r.iBlockLen] = '\0';  // the layout needs a byte after the text that is not white-space
  r.iBlockPos = 0;
}

void CloseNews() {
  if (g.bsNews) std::fclose(g.bsNews);
  g.bsNews = nullptr;
}

// The host asked for the programme to be read again now (the fleet's reload): the news file in
// hand ends with the page just shown, and the run goes on at the fresh programme's first entry.
void HeedReload() {
  bool& asked = platform::machine.requests.reload_programme;
  if (!asked || !g.bsProg) return;
  asked = false;
  platform::TextRewind(g.bsProg);  // follows the name: a file put behind it since is read
  if (!g.bsNews) return;
  RunState& r = g.run;
  r.iBlockPos = r.iBlockLen;
  std::fseek(g.bsNews, 0, SEEK_END);
  std::fgetc(g.bsNews);  // sets the end-of-file indicator: the layout sees the file ended
}

// What a page end leads to.
enum class After : uint8_t {
  Next,       // the next page of what is showing
  Stopped,    // the operator stopped the run (or the observer's time is up)
  Switch,     // the schedule put another show in force: it is taken up from its first entry
  AlertGone,  // inside the alert: the alert file is gone or empty
};

bool showing_alert = false;
constexpr int kIdleTickMs = 1000;
constexpr int kReopenTicks = 10;  // a blank for want of a programme tries it again this often

bool TimeIsUp() {
  return observer && observer->until_wall_ms >= 0 &&
         platform::CurrentHost().WallMs() >= observer->until_wall_ms;
}

After StopHere() {
  g.fCmd = 1;
  g.run.stopped = true;
  return After::Stopped;
}

void NotifyShowChanged() {
  if (observer && observer->show_changed) observer->show_changed(observer->context);
}

// The schedule is looked at: another show in force is taken up; the same show named by
// another rule goes on as it is.
After ScheduleTurn() {
  if (!ScheduleOn()) return After::Next;
  const schedule::InForce now = LookAtSchedule();
  const bool same = schedule::SameShow(now, ShowOnScreen());
  TakeUpShow(now);
  if (same) return After::Next;
  NotifyShowChanged();
  return After::Switch;
}

After ShowAlert();

// Between two pages: the alert, then the schedule. Inside the alert only whether it is still up.
After AtPageEnd() {
  if (TimeIsUp()) return StopHere();
  if (showing_alert) return AlertUp() ? After::Next : After::AlertGone;
  if (AlertUp() && ShowAlert() == After::Stopped) return After::Stopped;
  return ScheduleTurn();
}

// The page is complete: board, reveal, wait. On the operator's stop the news file and the run
// state are kept for the resume.
After PageEnd() {
  CtrlBoard();
  Reveal();
  ++g.run.pages_revealed;
  NextPage();
  if (g.fCmd) {
    g.run.stopped = true;
    return After::Stopped;
  }
  HeedReload();
  Hide();
  return AtPageEnd();
}

// The programme has ended: a last page that never filled is shown like any other before the
// run returns, rather than left hidden; a page on which nothing was drawn is not shown at all.
// A stop during that wait has nothing to resume.
After FinishProgramme() {
  if (!g.fPageDrawn) return After::Next;
  const After after = PageEnd();
  g.fCmd = 0;  // g.run.stopped keeps the operator's stop
  return after;
}

void PageFromTop();

// A file read as UTF-8 ends its last page at its end: today's editors write no page end, and
// such a file's last words would otherwise open the next file's first page under its name.
// The page is revealed and held (when anything was drawn on it), and the next file starts on
// a fresh page. A code-page file flows on into the next, as stored programmes expect.
After EndUtf8News() {
  const After after = g.fPageDrawn ? PageEnd() : After::Next;
  PageFromTop();
  return after;
}

// Lays out the open news file from its block state to its end.
After ShowNewsFile() {
  RunState& r = g.run;
  while (r.fMore != 0) {
    // A file can hold megabytes that show nothing (NUL bytes at the top of a page are taken
    // one a line): the host is looked at between blocks.
    platform::PollWhileBusy();
    Hide();
    while (r.iBlockPos < r.iBlockLen) {
      const int16_t n = ShowOneLine(g.TextWidth, static_cast<int16_t>(r.iBlockLen - r.iBlockPos),
                                    r.cBlock + r.iBlockPos);
      r.iBlockPos = static_cast<int16_t>(r.iBlockPos + n);
      r.iShown += n;
      if (g.fNewPage) {
        const After after = PageEnd();
        if (after != After::Next) return after;
      }
      // Read-ahead: no line may run off the end of a block while the file goes on, so the next
      // block starts at the first byte not yet laid out.
      if (!NewsAtEnd() && r.iBlockLen - r.iBlockPos <= g.TextWidth) {
        std::fseek(g.bsNews, r.iShown, SEEK_SET);
        break;
      }
    }
    if (NewsAtEnd()) {
      r.iBlockLen = 0;
    } else {
      ReadBlock(kNextBlock);
    }
    r.fMore = r.iBlockLen > 0 ? 1 : 0;
  }
  if (g.fNewPage) return PageEnd();
  return r.news_utf8 ? EndUtf8News() : After::Next;
}

// Opens the news file just named and reads its first block.
void BeginNews() {
  RunState& r = g.run;
  ShowNews();
  r.news_id = ++r.news_opened;
  r.iShown = 0;
  ReadBlock(kFirstBlock);
  r.fMore = 1;
}

// The alert takes the screen. The programme's news file and block are set aside; the alert
// file is shown from its start, opened afresh at each loop (so a file replaced while it shows
// is read anew), its last page shown before the next loop, for as long as it is up; then the
// programme goes on with the page after the one it was showing.
After ShowAlert() {
  RunState& r = g.run;
  FILE* news = g.bsNews;
  char name[sizeof g.cNews];
  std::memcpy(name, g.cNews, sizeof name);
  char block[sizeof r.cBlock];
  std::memcpy(block, r.cBlock, sizeof block);
  const int16_t len = r.iBlockLen, pos = r.iBlockPos, more = r.fMore;
  const int32_t shown = r.iShown;
  const bool utf8 = r.news_utf8;
  const uint32_t id = r.news_id;
  const uint8_t resuming = g.fCmd;
  g.bsNews = nullptr;
  g.fCmd = 0;
  showing_alert = true;
  After after = After::Next;
  while (after == After::Next) {
    platform::FileOrigin origin;
    g.bsNews = platform::OpenNewsFile(AlertPath().c_str(), &origin);
    if (!g.bsNews) break;  // gone between the look and the open
    r.news_utf8 = origin.converted;
    std::snprintf(g.cNews, sizeof g.cNews, "KHAN CAP");
    const PassMark before = Mark();
    BeginNews();
    after = ShowNewsFile();
    if (after == After::Next) after = FinishProgramme();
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
  g.bsNews = news;
  std::memcpy(g.cNews, name, sizeof name);
  std::memcpy(r.cBlock, block, sizeof block);
  r.iBlockLen = len;
  r.iBlockPos = pos;
  r.fMore = more;
  r.iShown = shown;
  r.news_utf8 = utf8;
  r.news_id = id;
  // Stopped inside the alert, the programme resumes later from its first byte not yet laid out.
  if (after == After::Stopped) return StopHere();
  g.fCmd = resuming;
  ShowNews();
  return After::Next;
}

void PageFromTop() {
  g.LineNo = 1;
  g.CharNo = 1;
  g.fNewPage = 0;
  g.fPageDrawn = 0;
  GetCharPos();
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

bool OpenShow();

// Nothing to show: a blank in force, or a programme that cannot be opened. The screen stays
// black; once a second the host waits for a key (T and Esc stop as in a page wait), and the
// alert and the schedule are looked at. Returns Switch when another show is in force.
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
    if (ScheduleTurn() == After::Switch ||
        (tick % kReopenTicks == 0 && !ShowOnScreen().blank && OpenShow())) {
      EndBlack();
      return After::Switch;
    }
  }
}

// The show on the screen is taken up from its first entry, as a programme opened in the console
// is. False when it has nothing to show: a blank, or a programme that cannot be opened.
bool OpenShow() {
  CloseNews();
  g.cNews[0] = '\0';
  g.fCmd = 0;
  const schedule::InForce& show = ShowOnScreen();
  if (show.blank) return false;
  const std::string name =
      show.source == schedule::Source::CommandLine ? CommandLineProgramme() : show.programme;
  if (g.bsProg) platform::CloseText(g.bsProg);
  g.bsProg = nullptr;
  SetProgrammeName(name.c_str());
  // The board draws the programme's name over what stands there (the graphics set-up clears
  // it once a run): the old name is cleared away, as the news file's is.
  ClearProgrammeName();
  if (name.empty()) return false;
  BeginPass(true);
  // The command line's programme is opened as given; one that the schedule names is looked for
  // beside the schedule file too, and only inside the board's folders.
  if (show.source == schedule::Source::CommandLine) {
    g.bsProg = platform::OpenText(name.c_str());
    if (!g.bsProg) NoteProgrammeUnopened(name, "", platform::WhyCannotRead(name.c_str()));
  } else {
    const platform::ListedName found = platform::FindListedName(name.c_str(), SchedulePath());
    if (found.result == platform::ListedNameResult::Found) {
      SetProgrammeName(found.path.c_str());
      g.bsProg = platform::OpenText(found.path.c_str());
    }
    if (!g.bsProg) {
      const std::string why = found.result == platform::ListedNameResult::Found
                                  ? platform::WhyCannotRead(found.path.c_str())
                                  : found.why;
      NoteProgrammeUnopened(name, SchedulePath(), why + "; the screen stays blank");
    }
  }
  if (g.bsProg) NoteProgrammeOpened();
  return g.bsProg != nullptr;
}

// At the programme's end the show may change too; a page the old programme began is shown
// before the new one takes the screen.
After ProgrammeEnd() {
  if (!ScheduleOn() || schedule::SameShow(LookAtSchedule(), ShowOnScreen())) return After::Next;
  return g.fPageDrawn ? FinishProgramme() : ScheduleTurn();
}

}  // namespace

void NotifyPageShown() {
  if (observer && observer->page_shown) observer->page_shown(observer->context);
}

void NotifyPageEnded() {
  if (observer && observer->page_ended) observer->page_ended(observer->context);
}

void SetRunObserver(const RunObserver* run_observer) { observer = run_observer; }
void SetRunRepeats(bool on) { repeats = on; }
bool RunStoppedByOperator() { return g.run.stopped; }
bool ShowingAlert() { return showing_alert; }

// The consoles check the programmes they write by the same piece size (formats/).
static_assert(sizeof g.cNews == formats::kProgrammePiece + 1);

int16_t GetNews() {
  if (platform::TextEof(g.bsProg)) platform::TextRewind(g.bsProg);
  char entry[sizeof g.cNews];
  if (!platform::TextGets(entry, sizeof entry, g.bsProg)) return 0;
  const size_t len = std::strlen(entry);
  if (len > 0 && entry[len - 1] == '\n') entry[len - 1] = '\0';
  std::memcpy(g.cNews, entry, sizeof g.cNews);
  CloseNews();
  // A directory, device or pipe named in a programme is skipped like a file that is missing.
  // A news file in UTF-8 is read as its code-page twin: the layout sees code-page bytes.
  const char* programme = platform::TextName(g.bsProg);
  platform::ListedName found = platform::FindListedName(g.cNews, platform::ReadingPath(programme));
  if (found.result == platform::ListedNameResult::Found) {
    platform::FileOrigin origin;
    g.bsNews = platform::OpenNewsFile(found.path.c_str(), &origin);
    g.run.news_utf8 = g.bsNews && origin.converted;
    if (!g.bsNews) {
      found.result = platform::ListedNameResult::Missing;
      found.why = platform::WhyCannotRead(found.path.c_str());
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
  if (InitSystem() < 0) platform::Exit(0);
  RunState& r = g.run;
  if (g.fNew) {
    CloseNews();
    g.fNew = 0;
  }
  r.stopped = false;
  // The start of a run is a page end too: the alert or another show may be due.
  const After first = AtPageEnd();
  if (first == After::Stopped) return;
  if (first == After::Switch) {
    OpenShow();
  } else if (ScheduleOn()) {
    NotifyShowChanged();
  }
  // Wraps of the programme in a row across which nothing showed (no entry opened, or none held
  // a byte that draws). At the second, one whole pass has shown nothing, and the run returns
  // instead of going round at full speed, deaf to the operator.
  PassMark mark = Mark();
  int empty_wraps = 0;
  // A run resumed in the middle of the programme (after a stop, a browse) tells nothing of
  // whether the programme's files open until its next pass.
  BeginPass(!g.bsNews && (platform::TextAtStart(g.bsProg) || platform::TextEof(g.bsProg)));
  // Every turn of the loop below that meets Switch takes up the new show and starts over.
  auto take_up = [&] {
    OpenShow();
    mark = Mark();
    empty_wraps = 0;
  };
  for (;;) {
    if (!ScheduleOn() && !g.bsProg) return;  // nothing to run, as the console ensures
    if (!g.bsProg || ShowOnScreen().blank) {
      if (Blank() == After::Stopped) return;
      take_up();
      continue;
    }
    if (!g.bsNews) {
      platform::PollWhileBusy();  // thousands of missing entries take long too
      if (platform::TextEof(g.bsProg)) {
        EndPass();
        const After end = ProgrammeEnd();
        if (end == After::Stopped) return;
        if (end == After::Switch) {
          take_up();
          continue;
        }
        if (observer && observer->stop_at_wrap) {
          if (FinishProgramme() == After::Switch) take_up();
          return;
        }
        const PassMark now = Mark();
        empty_wraps = now == mark ? empty_wraps + 1 : 0;
        mark = now;
        if (empty_wraps >= 2) {
          FinishProgramme();
          return;
        }
      }
      r.fMore = GetNews();
      if (r.fMore == -1) continue;
      if (r.fMore == 0) {
        EndPass();
        const After end = ProgrammeEnd();
        if (end == After::Stopped) return;
        if (end == After::Switch) {
          take_up();
          continue;
        }
        if (repeats) continue;  // the end-of-file indicator is set: GetNews starts again
        if (FinishProgramme() == After::Switch) {
          take_up();
          continue;
        }
        return;
      }
      BeginNews();
    }
    if (g.fCmd) {
      // The resume reads the block again from the first byte not yet laid out, so that the
      // first line after it is a full line and not the tail the stopped page left.
      std::fseek(g.bsNews, r.iShown, SEEK_SET);
      ReadBlock(kNextBlock);
      r.fMore = r.iBlockLen > 0 ? 1 : 0;
      g.fCmd = 0;
    }
    const After after = ShowNewsFile();
    if (after == After::Stopped) return;
    if (after == After::Switch) {
      take_up();
      continue;
    }
    CloseNews();
    g.cNews[0] = '\0';
  }
}

}  // namespace kovane
