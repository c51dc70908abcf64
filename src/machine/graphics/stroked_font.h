// The two stroked fonts of the graphics surface (triplex, sans-serif), generated at build time
// by kovane-fontgen from the Hershey fonts of Debian's hershey-fonts-data.
#pragma once
#include <cstdint>

namespace machine {

// One step of the pen. Coordinates are font units: x from the glyph's left edge (its origin),
// y upward from the baseline. A move lifts the pen; a draw strokes a line from the last point.
struct StrokeOp {
  int8_t x;
  int8_t y;
  uint8_t draw;  // 0 move, 1 draw
};

struct StrokedGlyph {
  uint16_t first;  // index of its first op in StrokedFont::ops
  uint16_t count;  // ops of this glyph
  uint8_t width;   // advance width in font units
};

constexpr int kStrokedFirst = 32;  // the fonts hold the printable ASCII characters 32-126
constexpr int kStrokedCount = 95;

struct StrokedFont {
  const char* source;          // the Hershey file it was made from
  int cap;                     // cap height above the baseline ('H'), font units
  int baseline;                // the baseline's row in the source coordinates (y down)
  int descender;               // lowest descender relative to the baseline: negative
  const StrokedGlyph* glyphs;  // kStrokedCount entries, for bytes 32-126
  const StrokeOp* ops;
};

extern const StrokedFont kTriplexFont;    // font 1, from rowmant.jhf
extern const StrokedFont kSansSerifFont;  // font 3, from futural.jhf

}  // namespace machine
