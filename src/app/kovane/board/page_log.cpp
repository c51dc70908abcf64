// The run observer of the program: counts the pages of each news file and writes the journal.
#include "app/kovane/board/page_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "machine/dosfs/files.h"
#include "machine/host.h"
#include "remote/web/journal.h"
#include "system/console/programme.h"
#include "system/display/run.h"
#include "system/state/state.h"

namespace kovane::board {
namespace {

// The journal keeps a page's first words: this much of the page's text is read back.
constexpr long kTextBytes = 512;

PageSeen last;
int32_t last_shown = 0;  // the news file's bytes laid out when the last page was revealed
std::unique_ptr<remote::web::JournalWriter> journal;
RunObserver observer;

std::string BoardTime() {
  const std::tm local = platform::LocalWallTime();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The page's text, read back from its file: from where the last page of the same file ended
// to where this one ends. The run's own stream is left alone.
std::string PageText(int32_t from, int32_t to) {
  std::string text;
  std::FILE* file = platform::OpenFile(g.cNews, "rb", /*regular_only=*/true);
  if (!file) return text;
  const long length = std::min<long>(to - from, kTextBytes);
  if (length > 0 && std::fseek(file, from, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(length));
    text.resize(std::fread(text.data(), 1, text.size(), file));
  }
  std::fclose(file);
  return text;
}

void OnPageShown(void*) {
  // A page of the file the last page came from has laid out more of it; anything else (another
  // file, or the same name again from its start) begins at page 1.
  const int32_t shown = g.run.iShown;
  const bool same_file = last.page > 0 && last.news == g.cNews && shown > last_shown;
  const int32_t from = same_file ? last_shown : 0;
  last.page = same_file ? last.page + 1 : 1;
  last.news = g.cNews;
  last.programme = ProgrammeName();
  last_shown = shown;
  if (!journal) return;
  std::string error;
  const remote::web::JournalEntry entry{
      BoardTime(), last.programme,        last.news,
      last.page,   PageText(from, shown), platform::CurrentHost().NowMs()};
  if (!journal->Append(entry, &error)) {
    static bool told = false;  // once: the board goes on, and a full disk would flood the log
    if (!told) std::fprintf(stderr, "kovane: the journal: %s\n", error.c_str());
    told = true;
  }
}

}  // namespace

void WatchPages(const std::string& journal_file) {
  if (!journal_file.empty()) journal = std::make_unique<remote::web::JournalWriter>(journal_file);
  observer.page_shown = &OnPageShown;
  SetRunObserver(&observer);
}

const PageSeen& LastPage() { return last; }

}  // namespace kovane::board
