// The run observer of the program: counts the pages of each news file and writes the journal.
// What the journal says of a page is read off the page as it was drawn, so that it matches
// the screen line for line: its first words, the file of its first line and every other file
// whose text stands on it.
#include "app/kovane/board/page_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "machine/host.h"
#include "remote/board_link.h"
#include "remote/web/journal.h"
#include "system/console/programme.h"
#include "system/display/page_text.h"
#include "system/display/run.h"
#include "system/schedule/board_schedule.h"
#include "system/state/state.h"

namespace app::kovane::board {
namespace {

// Pages counted for one opening of a news file.
struct FileCount {
  uint32_t news_id;
  int pages;
};

// The openings whose counts are kept, for the programme's files and for the alert's apart: an
// alert that loops for hours opens its file anew at every loop, and must not push out the
// count of the programme's file that goes on after it.
constexpr size_t kCountsKept = 4;

PageSeen last;
std::vector<FileCount> programme_counts, alert_counts;
sys::PageText page_text;
std::unique_ptr<remote::web::JournalWriter> journal;
std::optional<remote::web::JournalEntry> standing;  // the page up now, written when it ends
sys::RunObserver observer;

std::string BoardTime() {
  const std::tm local = machine::LocalWallTime();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The page of its file this source's text stands on: one more than the last page it stood on.
int CountPage(const sys::PageText::Source& source) {
  std::vector<FileCount>& counts = source.alert ? alert_counts : programme_counts;
  auto at = std::find_if(counts.begin(), counts.end(),
                         [&](const FileCount& c) { return c.news_id == source.news_id; });
  FileCount count{source.news_id, at == counts.end() ? 1 : at->pages + 1};
  if (at != counts.end()) counts.erase(at);
  counts.push_back(count);  // the most recent last
  if (counts.size() > kCountsKept) counts.erase(counts.begin());
  return count.pages;
}

void AppendToJournal(const remote::web::JournalEntry& entry) {
  const uint64_t lost_before = journal->Lost();
  remote::web::JournalFault fault;
  if (journal->Append(entry, &fault)) {
    if (lost_before > 0)
      std::fprintf(stderr, "kovane: the journal is written again; %llu entries were lost\n",
                   static_cast<unsigned long long>(lost_before));
  } else if (fault.first) {
    // Once for each stretch of faults: the board goes on, and a full disk would flood the log.
    std::fprintf(stderr,
                 "kovane: the journal: %s; entries are lost (and counted) until it can be "
                 "written again\n",
                 fault.message.c_str());
  }
}

void WriteStanding() {
  if (!standing) return;
  standing->shown_ms = std::max<int64_t>(0, machine::CurrentHost().NowMs() - standing->clock_ms);
  if (journal) AppendToJournal(*standing);
  remote::Link().PushPlayed(std::move(*standing));  // nothing unless the fleet link asked
  standing.reset();
}

// Who hears of the pages that end: the journal, the fleet link, or both.
bool PagesWanted() { return journal || remote::Link().PlayedWanted(); }

// The page up when the program ends (a stop signal, the script's end) has stood until then: it
// is written with that time rather than lost. Registered at the first page, after the fleet
// link started, so that it runs before the link says goodbye and the fleet hears of it too.
void EndTheLastPageAtExit() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit([] { WriteStanding(); });
}

void OnPageShown(void*) {
  std::vector<sys::PageText::Source> sources = page_text.Sources();
  if (sources.empty()) sources.push_back(sys::SourceNow());  // nothing drawn that a cell records
  std::vector<remote::web::JournalPart> parts;
  parts.reserve(sources.size());
  for (const sys::PageText::Source& source : sources)
    parts.push_back({source.news, CountPage(source)});
  last = {parts.back().page, parts.back().news, sys::ProgrammeName()};
  if (PagesWanted()) {
    EndTheLastPageAtExit();
    WriteStanding();  // a page whose end was never seen, should one be left
    remote::web::JournalEntry entry;
    entry.time = BoardTime();
    entry.programme = last.programme;
    entry.news = parts.front().news;
    entry.page = parts.front().page;
    entry.text = page_text.CodePage();
    entry.clock_ms = machine::CurrentHost().NowMs();
    entry.also.assign(parts.begin() + 1, parts.end());
    if (sources.front().alert) entry.alert = sys::AlertPath();
    standing = std::move(entry);
  }
  page_text.Clear();  // the page wait clears the text area next
}

void OnPageEnded(void*) { WriteStanding(); }

}  // namespace

void WatchPages(const std::string& journal_file) {
  // Made now, so that it outlives the handler that ends the last page at exit.
  remote::Link();
  if (!journal_file.empty()) journal = std::make_unique<remote::web::JournalWriter>(journal_file);
  observer.page_shown = &OnPageShown;
  observer.page_ended = &OnPageEnded;
  sys::SetRunObserver(&observer);
  page_text.Attach();
}

const PageSeen& LastPage() { return last; }

}  // namespace app::kovane::board
