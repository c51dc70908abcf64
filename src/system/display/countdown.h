// The page wait's countdown on the control board: the ticks left, written with "%3i" at
// (434, 20) over its cleared box (434, 18) to (486, 34).
#pragma once
#include <cstdint>

namespace sys {

// Clears the box and writes n (below 0: 0) in the current text style, and keeps n as the
// countdown last drawn. The pixels are those of bar() and outtextxy(); on a held page's
// ticks, when nothing else drew on the screen since the last count, only the letters that
// differ from it are cleared and written again.
void DrawCountdown(int16_t n);

}  // namespace sys
