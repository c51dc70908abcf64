// The unit directions of every half degree from 0 up to two turns, generated at build time
// (tools/anglegen) from the C library's cosine and sine of degrees * pi / 180: the bounding
// rays of an arc's sector are looked up here, bit for bit what the functions give.
#pragma once

namespace bgi::raster {

struct ArcDirection {
  double x, y;  // cos, sin
};
constexpr int kArcHalfDegrees = 2 * 720;
extern const ArcDirection kArcDirections[kArcHalfDegrees];

}  // namespace bgi::raster
