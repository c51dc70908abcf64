// Shared fixtures of the display tests, besides the shared test host: a reader of pages as
// text, and temporary news and programme files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"  // TempDir, WriteFile
#include "support/test_host.h"

namespace kovane_test {

// The page as its cells were drawn, one string per text line (blank where nothing was drawn,
// trailing blanks dropped), collected while a run or a layout goes on.
struct PageReader {
  PageReader();   // installs itself as the cell and run observer
  ~PageReader();  // removes itself

  std::vector<std::string> current;              // the lines being drawn
  std::vector<std::vector<std::string>> pages;   // every page shown, in order
  std::function<void(int page_number)> on_page;  // called after page n (1-based) is taken

  void TakePage();    // moves `current` to `pages`
  void StopAtWrap();  // asks the run to end where the programme would start again
  // Asks the run to end at the first page end or blank tick at or after this wall time.
  void StopAt(int64_t wall_ms);
};

// Resets the shared state and the machine, sets the start-up defaults the run relies on.
void ResetSystem(int16_t char_size);

// News text of exactly `size` bytes: words of 1 to 12 letters, blanks, now and then CR LF.
std::string NewsText(size_t size, uint32_t seed);

// The pages the run loop shows for a programme of this one news text, at the state's current
// settings and on the host installed; the shared state is left as it was.
std::vector<std::vector<std::string>> RunText(const std::string& text);

// What a reader of the pages sees of a text whose words all fit a line: every word once and in
// order (none lost or doubled where a block ends), no line wider than width, every page but the
// last with `lines` lines.
void ExpectFlowOf(const std::string& text, const std::vector<std::vector<std::string>>& pages,
                  size_t width, size_t lines);

}  // namespace kovane_test
