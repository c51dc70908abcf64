// Rows of colour numbers kept two to a byte (the even column in the low four bits, the odd one
// in the high four), and a row of the machine's screen (one colour number a byte) taken into
// such a row: the columns that differ are found and written in the same pass. A plain version
// for every processor, and ones in vectors of 16 and 32 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hosts/picture/view.h"

namespace hosts::picture {

// Columns are compared and taken 16 at a time, each group starting at an even column.
constexpr int kNibbleGroup = 16;

enum class NibbleKind { Plain, Sse2, Avx2 };

// Rows of the machine's screen (`next`, one colour number a byte of which the low four bits
// count) and the packed rows they are taken into; both n columns (n even, at least 16), read
// only within them.
struct NibbleRows {
  const uint8_t* next;
  ptrdiff_t next_pitch;
  uint8_t* packed;
  ptrdiff_t packed_pitch;
  int n;
};
// In each row y of `box`, the columns that differ from the packed row are written into it, and
// nothing outside the box; changed[y] is set for every row of the box, true where it differed.
// Returns the box of the columns that differed (empty when none did). The widest version the
// processor has is used (asked once).
Rect TakeNibbleBox(const NibbleRows& rows, Rect box, bool* changed);

// One version on purpose, for the tests that hold them to each other, where the processor has
// it (NibbleKindRuns): columns x0..x1 of one row as above, x0..x1 narrowed to the first and
// the last column that differed; false when none did.
bool NibbleKindRuns(NibbleKind kind);
bool TakeNibbleColumnsWith(NibbleKind kind, const uint8_t* next, uint8_t* packed, int n, int& x0,
                           int& x1);

// Writes the first n columns of `next` (n a multiple of 16) into `packed`, whatever it held.
void PackNibbleRow(const uint8_t* next, uint8_t* packed, int n);

// The colour number at column x of a packed row.
inline uint8_t NibbleAt(const uint8_t* packed, int x) {
  return static_cast<uint8_t>((packed[x / 2] >> (x % 2 * 4)) & 15);
}

}  // namespace hosts::picture
