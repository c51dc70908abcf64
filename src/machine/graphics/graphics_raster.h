// Raster helpers shared by the graphics surface's files: the clip rectangle, the pen for
// pixel-by-pixel drawing, bulk fills and lines, all in absolute screen coordinates. Internal to
// src/machine/graphics/graphics*. Fast paths write machine::machine.fb.pixels directly, but only
// inside a clip rectangle, which always lies inside the buffer.
#pragma once
#include <algorithm>
#include <cstdint>

#include "machine/machine.h"

namespace bgi::raster {

// Inclusive rectangle that drawing may touch: the viewport when clipping is on, else the
// screen; always inside the buffer.
struct ClipRect {
  int x0, y0, x1, y1;
  bool Contains(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
inline ClipRect ScreenClip() {
  return {0, 0, machine::kScreenWidth - 1, machine::kScreenHeight - 1};
}

inline ClipRect CurrentClip() {
  const auto& s = machine::machine.gfx;
  if (!s.vp_clip) return ScreenClip();
  // setviewport only accepts rectangles inside the screen, but the state is a plain record
  // that anyone may assign: cut it to the buffer all the same.
  return {std::max(s.vp_left, 0), std::max(s.vp_top, 0),
          std::min(s.vp_right, machine::kScreenWidth - 1),
          std::min(s.vp_bottom, machine::kScreenHeight - 1)};
}

// The pixels of one drawing call, in one colour: each is kept only inside the clip (which lies
// inside the buffer) and written at once; the box of what was written goes into the dirty
// rectangle, and the serial moves, once, when the pen is dropped.
class Pen {
 public:
  Pen(const ClipRect& clip, uint8_t colour) : clip_(clip), colour_(colour & 15) {}
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  ~Pen() {
    if (x1_ >= x0_) machine::machine.fb.Changed(x0_, y0_, x1_, y1_);
  }

  void Plot(int64_t x, int64_t y) {
    if (!clip_.Contains(x, y)) return;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    machine::machine.fb.pixels[iy][ix] = colour_;
    if (ix < x0_) x0_ = ix;
    if (iy < y0_) y0_ = iy;
    if (ix > x1_) x1_ = ix;
    if (iy > y1_) y1_ = iy;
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
