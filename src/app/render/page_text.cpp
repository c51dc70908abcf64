// The page as the viewer reads it, from the cells the layout draws.
#include "page_text.h"

#include "system/display/layout.h"
#include "text/codepage.h"

namespace render {

void PageText::Attach() { kovane::SetCellObserver(&PageText::OnCell, this); }
void PageText::Detach() { kovane::SetCellObserver(nullptr, nullptr); }

void PageText::OnCell(int16_t line, int16_t column, uint8_t c, void* context) {
  if (line < 1 || column < 1) return;
  auto& cells = static_cast<PageText*>(context)->cells_;
  if (cells.size() < static_cast<size_t>(line)) cells.resize(static_cast<size_t>(line));
  std::string& row = cells[static_cast<size_t>(line - 1)];
  if (row.size() < static_cast<size_t>(column)) row.resize(static_cast<size_t>(column), '\0');
  // A drawn blank is stored as itself; only cells never drawn keep the 0.
  row[static_cast<size_t>(column - 1)] = static_cast<char>(c);
}

std::string PageText::Utf8(int lines) const {
  std::string out;
  for (int i = 0; i < lines; ++i) {
    std::string line;
    if (static_cast<size_t>(i) < cells_.size()) {
      for (char cell : cells_[static_cast<size_t>(i)]) {
        const auto byte = static_cast<uint8_t>(cell);
        // Controls drawn as glyphs (a tab, say) read as the shape the font shows for them.
        codepage::AppendUtf8(line, codepage::ShapeOf(byte));
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace render
