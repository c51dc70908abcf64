// Fuzzes the line layout: any text at any magnification and width. Each call must consume at
// least one byte and no more than it was given, and no cell may lie beyond the line's width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/screen.h"
#include "machine/graphics/framebuffer.h"
#include "machine/machine.h"

namespace {

void CheckCell(int16_t line, int16_t column, uint8_t, void*) {
  if (column < 1 || column > sys::g.TextWidth || line < 1 || line > sys::g.TextLen) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  sys::g = sys::StartUpState();
  machine::machine = machine::Machine{};
  sys::g.CharSize = static_cast<int16_t>(data[0] % 8 + 1);
  if (sys::InitSystem() != 0) std::abort();
  sys::SetCellObserver(CheckCell, nullptr);
  // Mostly the run's width; now and then another, as the title screen passes 60.
  const int16_t width = (data[1] & 0x80) ? static_cast<int16_t>(data[1] & 0x7F) : sys::g.TextWidth;
  // The layout needs a byte after the text that is not white-space, as the run keeps a NUL.
  std::vector<char> text(data + 2, data + size);
  const auto total = static_cast<int16_t>(text.size() > 30000 ? 30000 : text.size());
  text.resize(static_cast<size_t>(total));
  text.push_back('\0');
  int16_t pos = 0;
  while (pos < total) {
    const auto avail = static_cast<int16_t>(total - pos);
    const int16_t n = sys::ShowOneLine(width, avail, text.data() + pos);
    if (n < 1 || n > avail) std::abort();
    if (sys::g.CharNo < 1 || sys::g.CharNo > sys::g.TextWidth + 1) std::abort();
    pos = static_cast<int16_t>(pos + n);
    if (sys::g.fNewPage) {  // what the page wait does to the cursor, without the wait
      sys::g.LineNo = 1;
      sys::g.fNewPage = 0;
    }
  }
  sys::SetCellObserver(nullptr, nullptr);
  return 0;
}
