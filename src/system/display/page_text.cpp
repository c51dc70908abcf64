// The page as the viewer reads it, from the cells the layout draws.
#include "system/display/page_text.h"

#include "system/display/layout.h"
#include "system/display/run.h"
#include "system/state/state.h"

namespace sys {

PageText::Source SourceNow() { return {g.cNews, g.run.news_id, ShowingAlert()}; }

void PageText::Attach() { SetCellObserver(&PageText::OnCell, this); }
void PageText::Detach() { SetCellObserver(nullptr, nullptr); }

void PageText::OnCell(int16_t line, int16_t column, uint8_t c, void* context) {
  if (line < 1 || column < 1) return;
  auto* page = static_cast<PageText*>(context);
  // The first cell since the text area was cleared (a page wait, a new run, the title screen
  // before it): what was collected before stood on another screen.
  if (!g.fPageDrawn) page->Clear();
  // A cell is drawn for the file laid out at that moment: a page that starts with one file's
  // last words and goes on with the next file's first holds both, in that order.
  const Source now = SourceNow();
  if (page->sources_.empty() || !(page->sources_.back() == now)) page->sources_.push_back(now);
  auto& cells = page->cells_;
  if (cells.size() < static_cast<size_t>(line)) cells.resize(static_cast<size_t>(line));
  std::string& row = cells[static_cast<size_t>(line - 1)];
  if (row.size() < static_cast<size_t>(column)) row.resize(static_cast<size_t>(column), '\0');
  // A drawn blank is stored as itself; only cells never drawn keep the 0.
  row[static_cast<size_t>(column - 1)] = static_cast<char>(c);
}

std::string PageText::CodePage() const {
  std::string out;
  for (const std::string& row : cells_) {
    for (char cell : row) out += cell == '\0' ? ' ' : cell;
    out += '\n';
  }
  return out;
}

}  // namespace sys
