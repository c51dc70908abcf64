// The page's cells as UTF-8 lines.
#include "page_text.h"

#include <cstdint>

#include "text/codepage.h"

namespace app::render {

std::string PageUtf8(const sys::PageText& page, int lines) {
  const std::string drawn = page.CodePage();
  std::string out;
  size_t at = 0;
  for (int i = 0; i < lines; ++i) {
    std::string line;
    const size_t end = at < drawn.size() ? drawn.find('\n', at) : std::string::npos;
    if (end != std::string::npos) {
      // Controls drawn as glyphs (a tab, say) read as the shape the font shows for them.
      for (size_t k = at; k < end; ++k)
        text::AppendUtf8(line, text::ShapeOf(static_cast<uint8_t>(drawn[k])));
      at = end + 1;
    } else {
      at = drawn.size();
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace app::render
