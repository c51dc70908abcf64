// The page as the viewer reads it: the bytes drawn in its cells, collected while the run lays
// the page out, and the news files whose text stands on it, in the order they were drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sys {

class PageText {
 public:
  // A news file with text on the page. news_id tells one opening of a file from another
  // (RunState::news_id), so that the same name read again from its start is another source.
  struct Source {
    std::string news;  // its name on the board (code page)
    uint32_t news_id = 0;
    bool alert = false;  // the alert's text
    bool operator==(const Source&) const = default;
  };

  // Starts collecting from the line layout (one collector at a time).
  void Attach();
  void Detach();

  // The page's text as drawn, in the code page: each line's cells up to its last drawn one
  // (blanks where none was drawn), each line ended by a line feed, up to the last line drawn.
  std::string CodePage() const;
  // The files whose text stands on the page, the first line's first; empty before any cell.
  const std::vector<Source>& Sources() const { return sources_; }
  // Forget the page: its text area has been cleared for the next.
  void Clear() {
    cells_.clear();
    sources_.clear();
  }

 private:
  static void OnCell(int16_t line, int16_t column, uint8_t c, void* context);
  std::vector<std::string> cells_;  // per line, the code-page byte of each column (0: none)
  std::vector<Source> sources_;
};

// The source whose text the layout draws now.
PageText::Source SourceNow();

}  // namespace sys
