// The news file in hand, laid out page by page.
#include "system/display/news_stream.h"

#include <cstring>

#include "system/display/board.h"
#include "system/display/layout.h"
#include "system/display/pacing.h"
#include "system/display/screen.h"
#include "machine/dosfs/textstream.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace sys {
namespace {

constexpr int kFirstBlock = 1025;
constexpr int kNextBlock = 1024;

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

// The programme is to be read again now (the fleet's reload): the news file in hand ends with
// the page just shown, and the run goes on at the fresh programme's first entry.
void HeedReload() {
  bool& asked = g.reload_programme;
  if (!asked || !g.bsProg) return;
  asked = false;
  machine::TextRewind(g.bsProg);  // follows the name: a file put behind it since is read
  if (!g.bsNews) return;
  RunState& r = g.run;
  r.iBlockPos = r.iBlockLen;
  std::fseek(g.bsNews, 0, SEEK_END);
  std::fgetc(g.bsNews);  // sets the end-of-file indicator: the layout sees the file ended
}

// The page is complete: board, reveal, wait. On the operator's stop the news file and the run
// state are kept for the resume.
After PageEnd(BetweenPages between) {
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
  return between();
}

// A file read as UTF-8 ends its last page at its end: today's editors write no page end, and
// such a file's last words would otherwise open the next file's first page under its name.
// The page is revealed and held (when anything was drawn on it), and the next file starts on
// a fresh page. A code-page file flows on into the next, as stored programmes expect.
After EndUtf8News(BetweenPages between) {
  const After after = g.fPageDrawn ? PageEnd(between) : After::Next;
  PageFromTop();
  return after;
}

}  // namespace

PassMark Mark() { return {g.run.pages_revealed, g.LineNo, g.CharNo}; }

void Hide() { bgi::setpalette(g.FGColor, g.BGpalcol); }

After StopHere() {
  g.fCmd = 1;
  g.run.stopped = true;
  return After::Stopped;
}

void BeginNews() {
  RunState& r = g.run;
  ShowNews();
  r.news_id = ++r.news_opened;
  r.iShown = 0;
  ReadBlock(kFirstBlock);
  r.fMore = 1;
}

void ResumeNews() {
  RunState& r = g.run;
  std::fseek(g.bsNews, r.iShown, SEEK_SET);
  ReadBlock(kNextBlock);
  r.fMore = r.iBlockLen > 0 ? 1 : 0;
}

void CloseNews() {
  if (g.bsNews) std::fclose(g.bsNews);
  g.bsNews = nullptr;
}

After ShowNewsFile(BetweenPages between) {
  RunState& r = g.run;
  while (r.fMore != 0) {
    // A file can hold megabytes that show nothing (NUL bytes at the top of a page are taken
    // one a line): the host is looked at between blocks.
    machine::PollWhileBusy();
    Hide();
    while (r.iBlockPos < r.iBlockLen) {
      const int16_t n = ShowOneLine(g.TextWidth, static_cast<int16_t>(r.iBlockLen - r.iBlockPos),
                                    r.cBlock + r.iBlockPos);
      r.iBlockPos = static_cast<int16_t>(r.iBlockPos + n);
      r.iShown += n;
      if (g.fNewPage) {
        const After after = PageEnd(between);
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
  if (g.fNewPage) return PageEnd(between);
  return r.news_utf8 ? EndUtf8News(between) : After::Next;
}

After FinishProgramme(BetweenPages between) {
  if (!g.fPageDrawn) return After::Next;
  const After after = PageEnd(between);
  g.fCmd = 0;  // g.run.stopped keeps the operator's stop
  return after;
}

void PageFromTop() {
  g.LineNo = 1;
  g.CharNo = 1;
  g.fNewPage = 0;
  g.fPageDrawn = 0;
  GetCharPos();
}

InterruptedRun SetRunAside() {
  const RunState& r = g.run;
  InterruptedRun run{.news = g.bsNews,
                     .name = {},
                     .block = {},
                     .block_len = r.iBlockLen,
                     .block_pos = r.iBlockPos,
                     .more = r.fMore,
                     .shown = r.iShown,
                     .utf8 = r.news_utf8,
                     .id = r.news_id,
                     .resuming = g.fCmd};
  std::memcpy(run.name, g.cNews, sizeof run.name);
  std::memcpy(run.block, r.cBlock, sizeof run.block);
  g.bsNews = nullptr;
  g.fCmd = 0;
  return run;
}

void TakeRunBack(const InterruptedRun& run) {
  RunState& r = g.run;
  g.bsNews = run.news;
  std::memcpy(g.cNews, run.name, sizeof g.cNews);
  std::memcpy(r.cBlock, run.block, sizeof r.cBlock);
  r.iBlockLen = run.block_len;
  r.iBlockPos = run.block_pos;
  r.fMore = run.more;
  r.iShown = run.shown;
  r.news_utf8 = run.utf8;
  r.news_id = run.id;
  g.fCmd = run.resuming;
}

}  // namespace sys
