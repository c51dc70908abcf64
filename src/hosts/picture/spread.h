// Rows of colour numbers into 32-bit window pixels, each pixel written scale x scale times:
// the bulk of a new page's cost in the program. A plain version for every processor, and one
// in 16-byte vectors (a table look-up of 16 pixels at a time) where the processor has SSSE3.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hosts::picture {

// `rows` rows of n colour numbers (low four bits; rows from_pitch bytes apart) through
// colours[16] into out, every pixel a block of scale x scale (1 or 2) pixels, the rows of
// out out_pitch pixels apart.
struct SpreadJob {
  const uint8_t* from;
  ptrdiff_t from_pitch;
  int n, rows, scale;
  const uint32_t* colours;
  uint32_t* out;
  ptrdiff_t out_pitch;
};

enum class SpreadKind { Plain, Vector };

// The vector version when the processor has it (asked once), else the plain one.
void Spread(const SpreadJob& job);
// One version on purpose, for the tests that hold them to each other; false when the
// processor lacks it (nothing written).
bool SpreadWith(SpreadKind kind, const SpreadJob& job);

}  // namespace hosts::picture
