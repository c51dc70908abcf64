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

// The pixels of one drawing call, in one colour: each is kept only inside the clip (which lies
// inside the buffer) and written at once; the box of what was written goes into the dirty
// rectangle, and the serial moves, once, when the pen is dropped.
class Pen {
 public:
  Pen(const ClipRect& clip, uint8_t colour) : clip_(clip), colour_(colour & 15) {}
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  ~Pen() {
    if (x1_ < x0_) return;
    auto& fb = platform::machine.fb;
    fb.dirty.Add(x0_, y0_);
    fb.dirty.Add(x1_, y1_);
    ++fb.serial;
  }

  const ClipRect& Clip() const { return clip_; }

  void Plot(int64_t x, int64_t y) {
    if (!clip_.Contains(x, y)) return;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    platform::machine.fb.pixels[iy][ix] = colour_;
    Mark(ix, iy, ix, iy);
  }
  // For callers that write pixels themselves: [x0, x1] x [y0, y1] must lie inside the clip.
  uint8_t Colour() const { return colour_; }
  void Mark(int x0, int y0, int x1, int y1) {
    if (x0 < x0_) x0_ = x0;
    if (y0 < y0_) y0_ = y0;
    if (x1 > x1_) x1_ = x1;
    if (y1 > y1_) y1_ = y1;
  }

 private:
  ClipRect clip_;
  uint8_t colour_;
  int x0_ = INT32_MAX, y0_ = INT32_MAX, x1_ = INT32_MIN, y1_ = INT32_MIN;
};

// Fills [l, r] x [t, b] (inclusive, either order) cut to clip, row by row with memset; the
// dirty rectangle and serial are updated once.
void FillRect(int64_t l, int64_t t, int64_t r, int64_t b, uint8_t colour, const ClipRect& clip);

// A line with both end points, `thickness` 1 or 3, the 16-bit `pattern` (bit 15 first, one bit
// per step; 0xFFFF solid). See graphics_lines.cpp for where the extra pixels of thickness 3 go.
void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, int thickness,
          unsigned pattern, const ClipRect& clip);

}  // namespace bgi::raster
