// The pages the run reveals, as the program's own watcher of the run sees them: which page of
// its news file each one is, and the journal (proof of play) when one is asked for.
#pragma once
#include <string>

namespace app::kovane::board {

struct PageSeen {
  // The page of the news file the board names (the file laid out when the page filled: on a
  // page that starts with one file's last words, the next file), from 1; 0 before the first.
  int page = 0;
  std::string news;       // the news file's name (code page)
  std::string programme;  // the programme's name (code page)
};

// Registers the run observer. journal_file empty: no journal, the pages are still counted.
void WatchPages(const std::string& journal_file);

// The last page revealed.
const PageSeen& LastPage();

}  // namespace app::kovane::board
