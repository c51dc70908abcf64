// Shared set-up for the glyph tests: a fresh machine in graphics mode at a given magnification,
// and pixel snapshots to compare drawings.
#pragma once
#include <cstring>
#include <vector>

#include "system/state/state.h"
#include "system/display/screen.h"
#include "machine/graphics/framebuffer.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"

namespace sys::testing_support {

// Fresh state with the default palette and colours (text 15 on 0), graphics set up at
// magnification size. With reveal, the text colour shows its own hardware value.
inline void FreshScreen(int16_t size, bool reveal = true, uint8_t bg = 0, uint8_t fg = 15) {
  g = StartUpState();
  machine::machine = machine::Machine{};
  g.BGColor = bg;
  g.FGColor = fg;
  g.CharSize = size;
  InitSystem();
  if (reveal) bgi::setpalette(g.FGColor, g.FGpalcol);
}

using Pixels = std::vector<uint8_t>;

inline Pixels Snapshot() {
  const auto& px = machine::machine.fb.pixels;
  return Pixels(&px[0][0], &px[0][0] + sizeof px);
}

inline int CountNonZero(const Pixels& p) {
  int n = 0;
  for (uint8_t v : p) n += v != 0;
  return n;
}

}  // namespace sys::testing_support
