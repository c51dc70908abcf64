// Shared fixtures of the display tests.
#include "support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/run.h"
#include "system/display/screen.h"
#include "machine/machine.h"
#include "machine/dosfs/textstream.h"

namespace kovane_test {

namespace {

void OnCell(int16_t line, int16_t column, uint8_t c, void* context) {
  auto& lines = static_cast<PageReader*>(context)->current;
  if (lines.size() < static_cast<size_t>(line)) lines.resize(static_cast<size_t>(line));
  std::string& text = lines[static_cast<size_t>(line - 1)];
  if (text.size() < static_cast<size_t>(column)) text.resize(static_cast<size_t>(column), ' ');
  text[static_cast<size_t>(column - 1)] = static_cast<char>(c);
}

void OnPageShown(void* context) { static_cast<PageReader*>(context)->TakePage(); }

sys::RunObserver run_observer;

}  // namespace

PageReader::PageReader() {
  sys::SetCellObserver(OnCell, this);
  // The observer is one object for the whole file, so it is reset here to drop a stop condition
  // set through an earlier reader. StopAtWrap and StopAt therefore have to be called after
  // construction, and two readers cannot be in use at once.
  run_observer = sys::RunObserver{};
  run_observer.page_shown = OnPageShown;
  run_observer.context = this;
  sys::SetRunObserver(&run_observer);
}

PageReader::~PageReader() {
  sys::SetCellObserver(nullptr, nullptr);
  sys::SetRunObserver(nullptr);
}

void PageReader::TakePage() {
  // Blanks go first, lines second: a line of blanks must become empty before the next loop can
  // drop it from the page end. Empty lines between text stay, so line positions are kept.
  for (auto& line : current) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  while (!current.empty() && current.back().empty()) current.pop_back();
  pages.push_back(current);
  current.clear();
  // The page is stored and `current` emptied before the callback, which can thus read the new page
  // as pages.back().
  if (on_page) on_page(static_cast<int>(pages.size()));
}

void PageReader::StopAtWrap() { run_observer.stop_at_wrap = true; }
void PageReader::StopAt(int64_t wall_ms) { run_observer.until_wall_ms = wall_ms; }

void ResetSystem(int16_t char_size) {
  sys::g = sys::StartUpState();
  machine::machine = machine::Machine{};
  // Set last, because the assignment of the start-up state replaces all of g.
  sys::g.CharSize = char_size;
}

std::string NewsText(size_t size, uint32_t seed) {
  std::string text;
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are dropped because in a generator modulo a power of two they repeat
    // after short periods.
    return (state >> 8) % n;
  };
  while (text.size() < size) {
    const uint32_t len = 1 + next(12);
    for (uint32_t i = 0; i < len; ++i) text.push_back(static_cast<char>('a' + next(26)));
    text += next(9) == 0 ? "\r\n" : " ";
  }
  // The loop may run past the size, so the tail is cut, possibly inside a word or between CR and
  // LF.
  text.resize(size);
  return text;
}

std::vector<std::vector<std::string>> RunText(const std::string& text) {
  const sys::State saved = sys::g;
  const std::string dir = TempDir();
  const std::string news = WriteFile(dir, "a.txt", text);
  const std::string programme = WriteFile(dir, "prog.ct", news + "\n");
  sys::g.bsProg = machine::OpenText(programme.c_str());
  EXPECT_NE(sys::g.bsProg, nullptr);
  std::vector<std::vector<std::string>> pages;
  if (sys::g.bsProg) {
    PageReader reader;
    sys::StartRun();
    pages = reader.pages;
    // The run may end with the news file still open. Both files are closed before g is restored,
    // as the restored state no longer holds these handles.
    if (sys::g.bsNews) std::fclose(sys::g.bsNews);
    machine::CloseText(sys::g.bsProg);
  }
  std::filesystem::remove_all(dir);
  sys::g = saved;
  return pages;
}

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added blank ends the last word, which would otherwise be lost.
  for (char c : text + " ") {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

}  // namespace

void ExpectFlowOf(const std::string& text, const std::vector<std::vector<std::string>>& pages,
                  size_t width, size_t lines) {
  std::vector<std::string> shown;
  for (size_t p = 0; p < pages.size(); ++p) {
    // The last page may be short, so its line count is not checked.
    if (p + 1 < pages.size()) { EXPECT_EQ(pages[p].size(), lines) << "page " << p + 1; }
    for (const std::string& line : pages[p]) {
      EXPECT_LE(line.size(), width) << line;
      for (const std::string& w : Words(line)) shown.push_back(w);
    }
  }
  EXPECT_EQ(shown, Words(text));
}

}  // namespace kovane_test
