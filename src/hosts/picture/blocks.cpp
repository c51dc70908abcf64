// The scaled, turned copy of the machine's picture into 32-bit pixels.
#include "hosts/picture/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "hosts/picture/spread.h"

namespace hosts::picture {
namespace {

// A new page is sent whole anyway: above this many pixels at scale 1 it is written without
// comparing.
constexpr int kLargestCompared = 16 * 1024;

uint32_t ColourAt(const machine::Machine& machine, const TextPicture& text,
                  const PixelColours& colours, int x, int y) {
  if (machine.mode == machine::DisplayMode::Graphics)
    return colours.graphics[machine.fb.pixels[y][x] & 15];
  const int ty = y - kTextTop;
  if (ty < 0 || ty >= kTextPixelHeight) return colours.black;
  return colours.text[text[ty][x] & 15];
}

// An unturned graphics rectangle into scratch pixels, all of it changed: a new page's bands
// and a held page's digit (a few short rows, whose cost was mostly the general walk's set-up
// of each row).
Rect DrawUnturned(const machine::Machine& machine, const uint32_t* colours, Rect t, int scale,
                  uint32_t* out, int pitch) {
  Spread({&machine.fb.pixels[t.y0][t.x0], machine::kScreenWidth, t.x1 - t.x0 + 1, t.y1 - t.y0 + 1,
          scale, colours, out, pitch});
  return t;
}

}  // namespace

// Walking a row of the turned picture moves through the picture by a constant step, whatever
// the rotation.
Rect DrawBlocks(const machine::Machine& machine, const TextPicture& text,
                const PixelColours& colours, const Placement& place, Rect t, PixelTarget target) {
  if (t.Empty()) return {};
  const int s = place.scale;
  const int pitch = target.pitch;
  const int left = place.origin.x + t.x0 * s - target.origin.x;
  const int width = (t.x1 - t.x0 + 1) * s;
  Rect changed;  // in turned picture pixels
  const bool straight = target.holds == TargetHolds::Scratch ||
                        (s == 1 && (t.x1 - t.x0 + 1) * (t.y1 - t.y0 + 1) > kLargestCompared);
  if (straight && place.degrees == 0 && machine.mode == machine::DisplayMode::Graphics &&
      (s == 1 || s == 2)) {
    uint32_t* row = target.pixels +
                    static_cast<ptrdiff_t>(place.origin.y + t.y0 * s - target.origin.y) * pitch +
                    left;
    return DrawUnturned(machine, colours.graphics, t, s, row, pitch);
  }
  for (int ty = t.y0; ty <= t.y1; ++ty) {
    Point p = Unturn(place.degrees, {t.x0, ty});
    Point q = Unturn(place.degrees, {t.x0 + 1, ty});
    const int dx = q.x - p.x, dy = q.y - p.y;
    uint32_t* row = target.pixels +
                    static_cast<ptrdiff_t>(place.origin.y + ty * s - target.origin.y) * pitch +
                    left;
    uint32_t* out = row;
    int first = -1, last = -1;
    auto put = [&](int i, uint32_t c) {
      if (*out != c) {
        if (first < 0) first = i;
        last = i;
      }
      for (int k = 0; k < s; ++k) *out++ = c;
    };
    const int n = t.x1 - t.x0 + 1;
    if (machine.mode == machine::DisplayMode::Graphics) {
      // The held page's case, kept to one table look-up per pixel: a turned row is a straight
      // walk through the frame buffer's bytes.
      const uint8_t* from = &machine.fb.pixels[p.y][p.x];
      const ptrdiff_t step = dy * machine::kScreenWidth + dx;
      if (straight && s == 1) {
        for (int i = 0; i < n; ++i) out[i] = colours.graphics[from[i * step] & 15];
        first = 0;
        last = n - 1;
      } else if (straight) {
        for (int i = 0; i < n; ++i) {
          const uint32_t c = colours.graphics[from[i * step] & 15];
          for (int k = 0; k < s; ++k) *out++ = c;
        }
        first = 0;
        last = n - 1;
      } else {
        for (int i = 0; i < n; ++i) put(i, colours.graphics[from[i * step] & 15]);
      }
    } else {
      for (int i = 0; i < n; ++i)
        put(i, ColourAt(machine, text, colours, p.x + i * dx, p.y + i * dy));
      // Scratch pixels are no record of anything: a row that happens to match them must
      // still get its blocks' other rows, which hold something else.
      if (straight) {
        first = 0;
        last = n - 1;
      }
    }
    if (first < 0) continue;
    for (int k = 1; k < s; ++k) std::memcpy(row + k * pitch, row, width * sizeof(uint32_t));
    if (changed.Empty()) {
      changed = {t.x0 + first, ty, t.x0 + last, ty};
    } else {
      changed.x0 = std::min(changed.x0, t.x0 + first);
      changed.x1 = std::max(changed.x1, t.x0 + last);
      changed.y1 = ty;
    }
  }
  return changed;
}

}  // namespace hosts::picture
