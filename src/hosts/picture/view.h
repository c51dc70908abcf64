// Where the machine's picture lands in the window: integer scale, rotation and centring.
// Pure arithmetic with no SDL in it, so that it can be checked on its own.
#pragma once
#include <algorithm>

#include "machine/graphics/framebuffer.h"

namespace hosts::picture {

// Both display modes are presented on one 640x480 picture: graphics fills it, and text mode's
// 640x400 sits centred in it between black bars of 40 rows, so the window never changes size
// and every picture pixel stays one square block of scale x scale window pixels.
constexpr int kPictureWidth = machine::kScreenWidth;
constexpr int kPictureHeight = machine::kScreenHeight;
constexpr int kTextTop = (kPictureHeight - 400) / 2;

struct Size {
  int w = 0, h = 0;
};
struct Point {
  int x = 0, y = 0;
};
struct Rect {  // inclusive corners; empty when x1 < x0 or y1 < y0
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  constexpr bool Empty() const { return x1 < x0 || y1 < y0; }
};

// Grows r by columns x0..x1 of row y, the rows being visited top down (a change found row by
// row against a record of what is shown).
constexpr void AddRowSpan(Rect& r, int y, int x0, int x1) {
  if (r.Empty()) {
    r = {x0, y, x1, y};
    return;
  }
  r.x0 = std::min(r.x0, x0);
  r.x1 = std::max(r.x1, x1);
  r.y1 = y;
}

constexpr bool ValidRotation(int degrees) {
  return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

// The picture as the viewer sees it: portrait for a quarter turn.
constexpr Size TurnedSize(int degrees) {
  return (degrees == 90 || degrees == 270) ? Size{kPictureHeight, kPictureWidth}
                                           : Size{kPictureWidth, kPictureHeight};
}

// Rotations turn clockwise, as a monitor on its side is usually turned and as image tools
// count them: at 90 degrees the picture's top-left corner ends up at the top right.
constexpr Point Turn(int degrees, Point p) {
  switch (degrees) {
    case 90: return {kPictureHeight - 1 - p.y, p.x};
    case 180: return {kPictureWidth - 1 - p.x, kPictureHeight - 1 - p.y};
    case 270: return {p.y, kPictureWidth - 1 - p.x};
    default: return p;
  }
}

// The picture pixel shown at point t of the turned picture (the inverse of Turn).
constexpr Point Unturn(int degrees, Point t) {
  switch (degrees) {
    case 90: return {t.y, kPictureHeight - 1 - t.x};
    case 180: return {kPictureWidth - 1 - t.x, kPictureHeight - 1 - t.y};
    case 270: return {kPictureWidth - 1 - t.y, t.x};
    default: return t;
  }
}

// A picture rectangle in turned coordinates.
constexpr Rect TurnRect(int degrees, Rect r) {
  if (r.Empty()) return r;
  Point a = Turn(degrees, {r.x0, r.y0});
  Point b = Turn(degrees, {r.x1, r.y1});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The largest integer scale at which the turned picture fits in the area, at least 1; a
// requested scale is honoured up to that limit (0 asks for the limit itself).
constexpr int FitScale(int requested, Size area, int degrees) {
  Size p = TurnedSize(degrees);
  int fit = std::max(1, std::min(area.w / p.w, area.h / p.h));
  return requested > 0 ? std::min(requested, fit) : fit;
}

// The turned picture at `scale`, centred in a surface of the given size.
struct Placement {
  int degrees = 0;
  int scale = 1;
  Point origin;  // surface position of the turned picture's top-left pixel (may be negative)
};

constexpr Placement Place(int requested_scale, Size surface, int degrees) {
  int s = FitScale(requested_scale, surface, degrees);
  Size p = TurnedSize(degrees);
  return {degrees, s, {(surface.w - p.w * s) / 2, (surface.h - p.h * s) / 2}};
}

// The part of a turned-picture rectangle whose blocks lie wholly inside the surface: a window
// the window manager made smaller than the picture loses its edge pixels, and nothing is ever
// written outside the surface.
constexpr Rect ClipToSurface(const Placement& pl, Rect t, Size surface) {
  auto first = [&](int origin) { return origin >= 0 ? 0 : (-origin + pl.scale - 1) / pl.scale; };
  auto last = [&](int origin, int extent) { return (extent - origin) / pl.scale - 1; };
  t.x0 = std::max(t.x0, first(pl.origin.x));
  t.y0 = std::max(t.y0, first(pl.origin.y));
  t.x1 = std::min(t.x1, last(pl.origin.x, surface.w));
  t.y1 = std::min(t.y1, last(pl.origin.y, surface.h));
  return t;
}

// The window's pixels the picture covers (inclusive corners; empty when it shows nothing).
constexpr Rect PictureArea(const Placement& pl, Size window) {
  const Rect t = ClipToSurface(
      pl, TurnRect(pl.degrees, {0, 0, kPictureWidth - 1, kPictureHeight - 1}), window);
  if (t.Empty()) return t;
  const int s = pl.scale;
  return {pl.origin.x + t.x0 * s, pl.origin.y + t.y0 * s, pl.origin.x + (t.x1 + 1) * s - 1,
          pl.origin.y + (t.y1 + 1) * s - 1};
}

// The window outside the picture, as at most four rectangles that do not overlap (the bands
// above and below the picture across the whole width, then the two sides beside it). Returns
// how many of out[] it filled.
constexpr int Margins(const Placement& pl, Size window, Rect out[4]) {
  const Rect p = PictureArea(pl, window);
  if (p.Empty()) {
    out[0] = {0, 0, window.w - 1, window.h - 1};
    return window.w > 0 && window.h > 0 ? 1 : 0;
  }
  const Rect all[4] = {{0, 0, window.w - 1, p.y0 - 1},
                       {0, p.y1 + 1, window.w - 1, window.h - 1},
                       {0, p.y0, p.x0 - 1, p.y1},
                       {p.x1 + 1, p.y0, window.w - 1, p.y1}};
  int n = 0;
  for (const Rect& r : all)
    if (!r.Empty()) out[n++] = r;
  return n;
}

}  // namespace hosts::picture
