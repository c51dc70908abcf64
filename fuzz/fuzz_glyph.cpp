// Random bytes at random magnifications and cursor positions through PutAccentedChar: nothing
// may be drawn outside the surface, in another colour, or into the memory beside the pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "system/state/state.h"
#include "system/display/screen.h"
#include "system/glyph/glyph.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"

namespace {

int16_t Coordinate(const uint8_t* p, int low, int span) {
  return static_cast<int16_t>(low + ((p[0] << 8) | p[1]) % span);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// Input: magnification, cursor x (2 bytes), cursor y (2 bytes), then the text bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sys::g;
  auto& machine = machine::machine;
  if (size < 5) return 0;
  g = sys::StartUpState();
  machine = machine::Machine{};
  g.FGColor = static_cast<uint8_t>(1 + data[0] / 8 % 15);
  g.CharSize = static_cast<int16_t>(1 + data[0] % 8);
  sys::InitSystem();
  bgi::setpalette(g.FGColor, g.FGpalcol);
  const machine::Palette palette = machine.fb.palette;

  // Cursors a cell or more beyond every edge, so that the marks cross them.
  const int reach = 16 * g.CharSize;
  g.iXPos = Coordinate(data + 1, -reach, machine::kScreenWidth + 2 * reach);
  g.iYPos = Coordinate(data + 3, -reach, machine::kScreenHeight + 2 * reach);
  const int16_t start_x = g.iXPos;
  for (size_t i = 5; i < size; ++i) {
    const int16_t taken = sys::PutAccentedChar(data[i]);
    Check(taken == 0 || taken == 1);
    g.iXPos = static_cast<int16_t>(g.iXPos + taken * 8 * g.CharSize);
    if (g.iXPos > machine::kScreenWidth + reach) {
      g.iXPos = start_x;
      g.iYPos = static_cast<int16_t>(g.iYPos + 16 * g.CharSize);
    }
  }

  Check(std::memcmp(&machine.fb.palette, &palette, sizeof palette) == 0);
  const machine::DirtyRect& d = machine.fb.dirty;
  Check(d.Empty() ||
        (d.x0 >= 0 && d.y0 >= 0 && d.x1 < machine::kScreenWidth && d.y1 < machine::kScreenHeight));
  for (const auto& row : machine.fb.pixels) {
    for (uint8_t px : row) Check(px == 0 || px == g.FGColor);
  }
  Check(machine.gfx.thickness == (g.CharSize < 2 ? bgi::NORM_WIDTH : bgi::THICK_WIDTH));
  Check(g.fNewLine == 0);
  return 0;
}
