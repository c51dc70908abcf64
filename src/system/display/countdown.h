// The page wait's countdown on the control board: the ticks left, written with "%3i" at
// (434, 20) over its cleared box (434, 18) to (486, 34).
#pragma once
#include <cstdint>

#include "machine/graphics/graphics_state.h"

namespace sys {

// The countdown of one page wait.
class Countdown {
 public:
  // Clears the box and writes n (below 0: 0) in the current text style, and keeps n in
  // g.countdown. The pixels are those of bar() and outtextxy(). Ten times a second on a held
  // page: when nothing drew on the screen and the drawing state stayed as it was since the
  // last count, only the letters that differ from it are cleared and written again.
  void Draw(int16_t n);

 private:
  static constexpr int kTextSize = 8;  // "%3i" of a 16-bit count, and its end
  bool drawn_ = false;
  char text_[kTextSize] = {};
  uint32_t serial_ = 0;  // the screen's change count right after the last count was drawn
  machine::GraphicsState gfx_;
};

}  // namespace sys
