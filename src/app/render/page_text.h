// The page as the viewer reads it: the bytes drawn in its cells, collected while the run lays
// the page out, written as UTF-8 text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace render {

class PageText {
 public:
  // Starts collecting from the line layout (one collector at a time).
  void Attach();
  void Detach();

  // The page's text lines 1..lines: empty cells before a drawn one as blanks, trailing blanks
  // dropped, each line ended by a line feed.
  std::string Utf8(int lines) const;
  // Forget the page: its text area has been cleared for the next.
  void Clear() { cells_.clear(); }

 private:
  static void OnCell(int16_t line, int16_t column, uint8_t c, void* context);
  std::vector<std::string> cells_;  // per line, the code-page byte of each column (0: none)
};

}  // namespace render
