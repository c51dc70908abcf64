// Raster helpers shared by the graphics surface's files: the clip rectangle, single pixels,
// bulk fills and lines, all in absolute screen coordinates. Internal to src/platform/graphics*.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace bgi::raster {

// Inclusive rectangle that drawing may touch: the viewport when clipping is on, else the
// screen; always inside the buffer.
struct ClipRect {
  int x0, y0, x1, y1;
  bool Contains(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
ClipRect CurrentClip();
ClipRect ScreenClip();

inline void Plot(const ClipRect& clip, int64_t x, int64_t y, uint8_t colour) {
  if (clip.Contains(x, y)) platform::machine.fb.Put(static_cast<int>(x), static_cast<int>(y), colour);
}

// Fills [l, r] x [t, b] (inclusive, either order) cut to clip, row by row with memset; the
// dirty rectangle and serial are updated once.
void FillRect(int64_t l, int64_t t, int64_t r, int64_t b, uint8_t colour, const ClipRect& clip);

// A line with both end points, `thickness` 1 or 3, the 16-bit `pattern` (bit 15 first, one bit
// per step; 0xFFFF solid). See graphics_lines.cpp for where the extra pixels of thickness 3 go.
void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, int thickness,
          unsigned pattern, const ClipRect& clip);

}  // namespace bgi::raster
