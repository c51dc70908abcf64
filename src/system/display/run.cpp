// The bulletin run: the news files of the programme one after another, read in blocks, laid
// out into pages that are drawn hidden and revealed at once.
#include "system/display/run.h"
#include "system/display/board.h"
#include "system/display/pacing.h"

#include <cstdio>
#include <cstring>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/run_internal.h"
#include "system/display/screen.h"
#include "machine/dosfs/files.h"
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

// The page is complete: board, reveal, wait. True when the operator stopped the run; the
// news file and the run state are then kept for the resume.
bool PageEnd() {
  CtrlBoard();
  Reveal();
  ++g.run.pages_revealed;
  NextPage();
  if (g.fCmd) {
    g.run.stopped = true;
    return true;
  }
  HeedReload();
  Hide();
  return false;
}

// The programme has ended: a last page that never filled is shown like any other before the
// run returns, rather than left hidden; a page on which nothing was drawn is not shown at all.
// A stop during that wait has nothing to resume.
void FinishProgramme() {
  if (g.fPageDrawn) {
    PageEnd();
    g.fCmd = 0;  // g.run.stopped keeps the operator's stop
  }
}

// Lays out the open news file from its block state to its end. True when the operator
// stopped the run.
bool ShowNewsFile() {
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
      if (g.fNewPage && PageEnd()) return true;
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
  return g.fNewPage && PageEnd();
}

}  // namespace

void NotifyPageShown() {
  if (observer && observer->page_shown) observer->page_shown(observer->context);
}

void SetRunObserver(const RunObserver* run_observer) { observer = run_observer; }
void SetRunRepeats(bool on) { repeats = on; }
bool RunStoppedByOperator() { return g.run.stopped; }

int16_t GetNews() {
  if (platform::TextEof(g.bsProg)) platform::TextRewind(g.bsProg);
  char entry[sizeof g.cNews];
  if (!platform::TextGets(entry, sizeof entry, g.bsProg)) return 0;
  const size_t len = std::strlen(entry);
  if (len > 0 && entry[len - 1] == '\n') entry[len - 1] = '\0';
  std::memcpy(g.cNews, entry, sizeof g.cNews);
  CloseNews();
  // A directory, device or pipe named in a programme is skipped like a file that is missing.
  g.bsNews = platform::OpenFile(g.cNews, "rb", /*regular_only=*/true);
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
  // Wraps of the programme in a row across which nothing showed (no entry opened, or none held
  // a byte that draws). At the second, one whole pass has shown nothing, and the run returns
  // instead of going round at full speed, deaf to the operator.
  PassMark mark = Mark();
  int empty_wraps = 0;
  for (;;) {
    if (!g.bsNews) {
      platform::PollWhileBusy();  // thousands of missing entries take long too
      if (platform::TextEof(g.bsProg)) {
        if (observer && observer->stop_at_wrap) {
          FinishProgramme();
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
        if (repeats) continue;  // the end-of-file indicator is set: GetNews starts again
        FinishProgramme();
        return;
      }
      ShowNews();
      r.iShown = 0;
      ReadBlock(kFirstBlock);
    }
    if (g.fCmd) {
      // The resume reads the block again from the first byte not yet laid out, so that the
      // first line after it is a full line and not the tail the stopped page left.
      std::fseek(g.bsNews, r.iShown, SEEK_SET);
      ReadBlock(kNextBlock);
      r.fMore = r.iBlockLen > 0 ? 1 : 0;
      g.fCmd = 0;
    }
    if (ShowNewsFile()) return;
    CloseNews();
    g.cNews[0] = '\0';
  }
}

}  // namespace kovane
