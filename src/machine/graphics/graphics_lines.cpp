// Lines and arcs of the graphics surface, with both widths, clipped pixel by pixel.
//
// Lines are one Bresenham walk along the major axis that includes both end points; the minor
// coordinate at step i is exactly y1 + round_half_up(i*dy/dx), so a walk may start at any
// step, which is how lines far off screen are clamped to the steps that can be seen. The walk
// always runs in the direction of the growing major coordinate, so line(a, b) and line(b, a)
// set the same pixels. Thickness 3 stamps three pixels across the major axis at every step:
// (x, y-1..y+1) for a line at most 45 degrees steep (so a horizontal line is three full rows
// and a single point a vertical 3-pixel stroke), (x-1..x+1, y) for a steeper one.
//
// Arcs are the circle raster of integer points (u, round(sqrt(r^2 - u^2))) over one octant,
// mirrored into all eight, each kept when it lies in the arc's sector or within 0.71 pixel
// (half a pixel diagonal) of one of the sector's two bounding rays, so the arc reaches its end
// points without gaps. Thickness 3 stamps three pixels across the octant's major axis, as for
// lines: the thick arc is the thin one widened by a pixel on either side, without holes.
// Radius 0 is a point (drawn as a zero-length line); a negative radius draws nothing.
//
// Speed: a line or arc that lies wholly inside the clip is written straight into the buffer
// with no test per pixel; the pixel set of an arc of a small radius is computed once per
// (radius, sector, width) and kept, as the marks ask for the same few arcs over and over.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "machine/graphics/arc_directions.h"
#include "machine/graphics/graphics.h"
#include "machine/graphics/graphics_raster.h"
#include "machine/machine.h"

namespace bgi {

namespace {

using raster::ClipRect;
using raster::Pen;

// Patterns of the predefined line styles, bit 15 first.
constexpr unsigned kStylePatterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// Radii beyond this are taken as this: no screen can tell them apart from a straight edge
// that is any straighter, and it keeps 4r^2 inside 64 bits.
constexpr int64_t kMaxRadius = int64_t{1} << 24;

// Half the diagonal of a pixel, a hair over, so that of two neighbouring raster pixels that
// straddle a ray, one is always kept.
constexpr double kEdge = 0.7072;

// Walks the major axis from `major0` for steps [first, last], the minor coordinate starting at
// minor0 and moving by `minor_step` (+1/-1) as Bresenham's rule says; emit(major, minor, step).
template <typename Emit>
void Walk(int64_t major0, int64_t minor0, int minor_step, int64_t dmajor, int64_t dminor,
          int64_t first, int64_t last, Emit emit) {
  if (first > last) return;
  if (dmajor == 0) {
    emit(major0, minor0, int64_t{0});
    return;
  }
  const int64_t two_major = 2 * dmajor, two_minor = 2 * dminor;
  // Exact start for any step: the products may pass 64 bits, the quotient and remainder do not.
  int64_t q = 0, rem = dmajor;
  if (first > 0) {
    __int128 num = static_cast<__int128>(first) * two_minor + dmajor;
    q = static_cast<int64_t>(num / two_major);
    rem = static_cast<int64_t>(num % two_major);
  }
  for (int64_t i = first; i <= last; ++i) {
    emit(major0 + i, minor0 + minor_step * q, i);
    rem += two_minor;
    if (rem >= two_major) {
      rem -= two_major;
      ++q;
    }
  }
}

// A line whose every pixel, stamps included, lies inside the clip (so inside the buffer):
// the walk of Walk from step 0, on a flat index into the buffer; the caller records the
// change. (x1, y1) is the end with the smaller major coordinate. False when the pattern left
// every step blank.
bool LineInside(int x1, int y1, int x2, int y2, bool along_x, uint8_t colour, bool thick,
                unsigned pattern) {
  constexpr int kRow = machine::kScreenWidth;
  const int dx = x2 - x1, dy = y2 - y1;
  const int dmajor = along_x ? dx : dy;
  const int dminor = std::abs(along_x ? dy : dx);
  const int minor_sign = (along_x ? dy : dx) < 0 ? -1 : 1;
  const int major_step = along_x ? 1 : kRow;
  const int minor_step = along_x ? kRow * minor_sign : minor_sign;
  const int across = along_x ? kRow : 1;
  uint8_t* const pixels = &machine::machine.fb.pixels[0][0];
  int at = y1 * kRow + x1;
  const int two_major = 2 * dmajor, two_minor = 2 * dminor;
  int rem = dmajor;
  // Each step's minor move is taken without a branch: which steps move is data the branch
  // predictor cannot learn across the page's short strokes.
  auto advance = [&] {
    at += major_step;
    rem += two_minor;
    const int carry = -static_cast<int>(rem >= two_major);
    rem -= two_major & carry;
    at += minor_step & carry;
  };
  if ((pattern & 0xFFFF) == 0xFFFF) {
    if (thick) {
      for (int i = 0; i <= dmajor; ++i, advance())
        pixels[at - across] = pixels[at] = pixels[at + across] = colour;
    } else {
      for (int i = 0; i <= dmajor; ++i, advance()) pixels[at] = colour;
    }
  } else {
    bool drew = false;
    for (int i = 0; i <= dmajor; ++i, advance()) {
      if (!((pattern >> (15 - (i & 15))) & 1)) continue;
      pixels[at] = colour;
      if (thick) {
        pixels[at - across] = colour;
        pixels[at + across] = colour;
      }
      drew = true;
    }
    return drew;
  }
  return true;
}

void LineClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t adx, int64_t ady,
                 uint8_t colour, bool thick, unsigned pattern, const ClipRect& clip);

}  // namespace

namespace raster {

void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, int thickness,
          unsigned pattern, const ClipRect& clip) {
  const int64_t lx = std::min(x1, x2), hx = std::max(x1, x2);
  const int64_t ly = std::min(y1, y2), hy = std::max(y1, y2);
  const int64_t adx = hx - lx, ady = hy - ly;
  const bool thick = thickness == THICK_WIDTH;
  const bool along_x = adx >= ady;
  colour &= 15;
  {
    // The walk stays inside the box of its end points, widened across the major axis by the
    // stamps of a thick line.
    const int64_t px = thick && !along_x ? 1 : 0, py = thick && along_x ? 1 : 0;
    const int64_t bx0 = lx - px, by0 = ly - py, bx1 = hx + px, by1 = hy + py;
    if (bx0 >= clip.x0 && bx1 <= clip.x1 && by0 >= clip.y0 && by1 <= clip.y1) {
      if (along_x ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      if (LineInside(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                     static_cast<int>(y2), along_x, colour, thick, pattern)) {
        machine::machine.fb.Changed(static_cast<int>(bx0), static_cast<int>(by0),
                                    static_cast<int>(bx1), static_cast<int>(by1));
      }
      return;
    }
  }
  LineClipped(x1, y1, x2, y2, adx, ady, colour, thick, pattern, clip);
}

}  // namespace raster

namespace {

// A line that crosses the clip's edge, or lies far outside it, pixel by pixel. Kept out of
// line so that the common short stroke inside the clip pays nothing for it.
[[gnu::noinline]] void LineClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t adx,
                                   int64_t ady, uint8_t colour, bool thick, unsigned pattern,
                                   const ClipRect& clip) {
  const bool solid = (pattern & 0xFFFF) == 0xFFFF;
  auto on = [&](int64_t step) { return solid || ((pattern >> (15 - (step & 15))) & 1); };
  Pen pen(clip, colour);
  if (adx >= ady) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int sy = y2 >= y1 ? 1 : -1;
    // Only the steps whose column lies in the clip rectangle can set a pixel.
    int64_t first = std::max<int64_t>(0, clip.x0 - x1), last = std::min<int64_t>(adx, clip.x1 - x1);
    Walk(x1, y1, sy, adx, ady, first, last, [&](int64_t x, int64_t y, int64_t step) {
      if (!on(step)) return;
      pen.Plot(x, y);
      if (thick) {
        pen.Plot(x, y - 1);
        pen.Plot(x, y + 1);
      }
    });
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int sx = x2 >= x1 ? 1 : -1;
    int64_t first = std::max<int64_t>(0, clip.y0 - y1), last = std::min<int64_t>(ady, clip.y1 - y1);
    Walk(y1, x1, sx, ady, adx, first, last, [&](int64_t y, int64_t x, int64_t step) {
      if (!on(step)) return;
      pen.Plot(x, y);
      if (thick) {
        pen.Plot(x - 1, y);
        pen.Plot(x + 1, y);
      }
    });
  }
}

}  // namespace

void line(int x1, int y1, int x2, int y2) {
  const auto& s = machine::machine.gfx;
  unsigned pattern = s.line_style == USERBIT_LINE              ? s.line_pattern
                     : (s.line_style >= 0 && s.line_style < 4) ? kStylePatterns[s.line_style]
                                                               : 0xFFFF;
  raster::Line(int64_t{x1} + s.vp_left, int64_t{y1} + s.vp_top, int64_t{x2} + s.vp_left,
               int64_t{y2} + s.vp_top, static_cast<uint8_t>(s.color), s.thickness, pattern,
               raster::CurrentClip());
}

namespace {

struct Vec {
  double x, y;
};
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// The direction of an angle given in half degrees, 0 up to two turns.
Vec Direction(int64_t half_degrees) {
  const raster::ArcDirection& d = raster::kArcDirections[half_degrees];
  return {d.x, d.y};
}

// Which directions from the centre belong to an arc: counter-clockwise from `start` (0..359)
// over `sweep` degrees (0..360), widened by kEdge pixels at both ends.
class Sector {
 public:
  Sector(int64_t start, int64_t sweep)
      : full_(sweep >= 360),
        wide_(sweep > 180),
        a_(Direction(2 * start)),
        b_(Direction(2 * (start + sweep))),
        mid_(Direction(2 * start + sweep)) {}

  // dx to the right, dy up.
  bool Holds(double dx, double dy) const {
    if (full_) return true;
    Vec v{dx, dy};
    // More than half a turn: the point is out only well inside the gap from b round to a.
    if (wide_) return !(Cross(b_, v) > kEdge && Cross(v, a_) > kEdge);
    // The back test keeps a narrow sector's widened edges from reaching behind the centre.
    return Cross(a_, v) >= -kEdge && Cross(v, b_) >= -kEdge && Dot(v, mid_) >= -kEdge;
  }

 private:
  bool full_, wide_;
  Vec a_, b_, mid_;
};

// The largest r with r * r <= n, bit by bit in integers.
int64_t ISqrt(int64_t n) {
  if (n <= 0) return 0;
  uint64_t rest = static_cast<uint64_t>(n), r = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > rest) bit >>= 2;
  for (; bit; bit >>= 2) {
    if (rest >= r + bit) {
      rest -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return static_cast<int64_t>(r);
}

// The raster's minor coordinate for step u: round(sqrt(r^2 - u^2)), halves rounded up, i.e. the
// largest v with (2v - 1)^2 <= 4(r^2 - u^2). -1 once u is past the radius.
int64_t RasterMinor(int64_t r, int64_t u) {
  int64_t t = 4 * (r * r - u * u);
  if (t < 0) return -1;
  return (ISqrt(t) + 1) / 2;
}

// One octant's mirror: the point for step u and minor v is (cx + su*u, cy + sv*v) when the
// step runs along screen x, (cx + sv*v, cy + su*u) when it runs along screen y.
struct Octant {
  bool along_x;
  int su, sv;
};
constexpr Octant kOctants[8] = {
    {true, 1, -1}, {true, -1, -1}, {true, 1, 1},   {true, -1, 1},
    {false, 1, 1}, {false, -1, 1}, {false, 1, -1}, {false, -1, -1},
};

// Emits emit(px, py) for every pixel of one octant of the arc whose step coordinate can fall
// inside `window` (a thick arc's stamp runs across the step, so it needs no margin along it).
template <typename Emit>
void ArcOctant(const Octant& o, int64_t cx, int64_t cy, int64_t r, const Sector& sector, bool thick,
               const ClipRect& window, Emit emit) {
  const int64_t c = o.along_x ? cx : cy;
  const int64_t lo_screen = o.along_x ? window.x0 : window.y0;
  const int64_t hi_screen = o.along_x ? window.x1 : window.y1;
  int64_t first = o.su > 0 ? lo_screen - c : c - hi_screen;
  int64_t last = o.su > 0 ? hi_screen - c : c - lo_screen;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, r);
  if (first > last) return;
  int64_t v = RasterMinor(r, first);
  for (int64_t u = first; u <= last; ++u) {
    const int64_t t = 4 * (r * r - u * u);
    while (v > 0 && (2 * v - 1) * (2 * v - 1) > t) --v;
    if (u > v) return;  // past the octant's diagonal
    const int64_t px = o.along_x ? cx + o.su * u : cx + o.sv * v;
    const int64_t py = o.along_x ? cy + o.sv * v : cy + o.su * u;
    if (!sector.Holds(static_cast<double>(px - cx), static_cast<double>(cy - py))) continue;
    emit(px, py);
    if (!thick) continue;
    if (o.along_x) {
      emit(px, py - 1);
      emit(px, py + 1);
    } else {
      emit(px - 1, py);
      emit(px + 1, py);
    }
  }
}

// Arcs up to this radius keep their pixel sets; larger ones (never drawn by the marks) are
// computed afresh on every call.
constexpr int64_t kKeptRadius = 64;

// The pixels of one arc about (0, 0), each once, with their box.
struct ArcShape {
  uint64_t key = 0;  // 0: an empty slot
  struct Offset {
    int16_t dx, dy;
  };
  std::vector<Offset> points;
  std::vector<int32_t> flat;  // dy * screen width + dx of each point
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

uint64_t ArcKey(int64_t r, int64_t start, int64_t sweep, bool thick) {
  return static_cast<uint64_t>(r) << 20 | static_cast<uint64_t>(start) << 10 |
         static_cast<uint64_t>(sweep) << 1 | (thick ? 1u : 0u);
}

ArcShape MakeArcShape(uint64_t key, int64_t r, const Sector& sector, bool thick) {
  ArcShape shape;
  shape.key = key;
  const ClipRect all{static_cast<int>(-r - 1), static_cast<int>(-r - 1), static_cast<int>(r + 1),
                     static_cast<int>(r + 1)};
  for (const Octant& o : kOctants) {
    ArcOctant(o, 0, 0, r, sector, thick, all, [&](int64_t px, int64_t py) {
      shape.points.push_back({static_cast<int16_t>(px), static_cast<int16_t>(py)});
    });
  }
  // Octants meet on the axes and diagonals: write each pixel once.
  auto order = [](ArcShape::Offset a, ArcShape::Offset b) {
    return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
  };
  auto same = [](ArcShape::Offset a, ArcShape::Offset b) { return a.dx == b.dx && a.dy == b.dy; };
  std::sort(shape.points.begin(), shape.points.end(), order);
  shape.points.erase(std::unique(shape.points.begin(), shape.points.end(), same),
                     shape.points.end());
  if (shape.points.empty()) return shape;
  shape.x0 = shape.x1 = shape.points[0].dx;
  shape.y0 = shape.y1 = shape.points[0].dy;
  for (const auto& p : shape.points) {
    shape.x0 = std::min<int>(shape.x0, p.dx);
    shape.x1 = std::max<int>(shape.x1, p.dx);
    shape.y0 = std::min<int>(shape.y0, p.dy);
    shape.y1 = std::max<int>(shape.y1, p.dy);
    shape.flat.push_back(p.dy * machine::kScreenWidth + p.dx);
  }
  return shape;
}

// Open-addressed table of kept arcs. When it fills it is emptied and refilled: a run draws
// only a handful of distinct arcs, so this happens only for callers sweeping many shapes.
// The graphics surface is used from one thread, like the machine it draws on.
class ArcShapes {
 public:
  const ArcShape& Find(int64_t r, int64_t start, int64_t sweep, bool thick) {
    const uint64_t key = ArcKey(r, start, sweep, thick);
    size_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
    for (;; i = (i + 1) & (kSlots - 1)) {
      if (slots_[i].key == key) return slots_[i];
      if (slots_[i].key == 0) break;
    }
    if (used_ == kMaxUsed) {
      for (auto& slot : slots_) slot = ArcShape{};
      used_ = 0;
      return Find(r, start, sweep, thick);
    }
    ++used_;
    slots_[i] = MakeArcShape(key, r, Sector(start, sweep), thick);
    return slots_[i];
  }

 private:
  static constexpr int kSlotBits = 7;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr size_t kMaxUsed = kSlots * 3 / 4;
  std::array<ArcShape, kSlots> slots_;
  size_t used_ = 0;
};

// At namespace scope, not in arc(), so that no call pays for a first-use guard; its
// constructor is constexpr, so it is ready before any other start-up code runs.
constinit ArcShapes kept_arcs;

// Draws a kept arc about (cx, cy): straight into the buffer, its box recorded once, when the
// box is inside the clip; else pixel by pixel through a pen.
void DrawArcShape(const ArcShape& shape, int64_t cx, int64_t cy, uint8_t colour,
                  const ClipRect& clip) {
  if (shape.points.empty()) return;
  const int64_t x0 = cx + shape.x0, y0 = cy + shape.y0, x1 = cx + shape.x1, y1 = cy + shape.y1;
  if (x0 < clip.x0 || x1 > clip.x1 || y0 < clip.y0 || y1 > clip.y1) {
    Pen pen(clip, colour);
    for (const auto& p : shape.points) pen.Plot(cx + p.dx, cy + p.dy);
    return;
  }
  // The centre itself may lie off the buffer (a short arc of a circle centred off screen), so
  // the offsets are added to its index before any pointer is formed.
  uint8_t* const pixels = &machine::machine.fb.pixels[0][0];
  const int64_t centre = cy * machine::kScreenWidth + cx;
  colour &= 15;
  for (const int32_t at : shape.flat) pixels[centre + at] = colour;
  machine::machine.fb.Changed(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                              static_cast<int>(y1));
}

}  // namespace

void arc(int x, int y, int stangle, int endangle, int radius) {
  const auto& s = machine::machine.gfx;
  const int64_t cx = int64_t{x} + s.vp_left, cy = int64_t{y} + s.vp_top;
  const uint8_t colour = static_cast<uint8_t>(s.color);
  const bool thick = s.thickness == THICK_WIDTH;
  const ClipRect clip = raster::CurrentClip();
  if (radius < 0) return;
  if (radius == 0) {
    raster::Line(cx, cy, cx, cy, colour, s.thickness, 0xFFFF, clip);
    return;
  }
  const int64_t r = std::min<int64_t>(radius, kMaxRadius);
  // Arcs are always solid, whatever the line style. An end below the start runs on through 0.
  int64_t sweep = int64_t{endangle} - stangle;
  if (sweep < 0) sweep = sweep >= -360 ? sweep + 360 : (sweep % 360 + 360) % 360;
  const int64_t start =
      stangle >= 0 && stangle < 360 ? stangle : (int64_t{stangle} % 360 + 360) % 360;
  sweep = std::min<int64_t>(sweep, 360);
  if (r <= kKeptRadius) {
    DrawArcShape(kept_arcs.Find(r, start, sweep, thick), cx, cy, colour, clip);
    return;
  }
  Pen pen(clip, colour);
  const Sector sector(start, sweep);
  for (const Octant& o : kOctants) {
    ArcOctant(o, cx, cy, r, sector, thick, clip, [&](int64_t px, int64_t py) { pen.Plot(px, py); });
  }
}

}  // namespace bgi
