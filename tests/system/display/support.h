// Shared fixtures of the display tests: a scripted test host, a reader of pages as text, and
// temporary news and programme files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "machine/host.h"

namespace kovane_test {

// A virtual clock with a settable start time and a Ctrl key that is let go at a set time.
class TestHost final : public platform::Host {
 public:
  bool HasDisplay() override { return true; }
  int64_t NowMs() override { return now_ms; }
  int64_t WallMs() override { return epoch_ms + now_ms; }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override;
  void WaitForInput() override;
  void Poll() override;
  void Bell() override {}

  int64_t now_ms = 0;
  int64_t epoch_ms = 0;
  int64_t release_ctrl_at_ms = -1;  // -1: Ctrl is never let go by the host
  int64_t poll_cost_ms = 0;         // time that passes at each look at the keyboard
  // Keys that reach the keyboard when the clock passes their time, in time order. A wait for
  // a key jumps to the next of them.
  std::vector<std::pair<int64_t, uint16_t>> keys_at;
  int waits = 0;  // calls of WaitUntil: where a window host presents and takes its events

 private:
  void DeliverKeysDue();
};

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

// A fresh directory for one test's files, and a file written into it with the given bytes.
std::string TempDir();
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes);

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
