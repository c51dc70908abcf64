// Rows of colour numbers kept two to a byte (the even column in the low four bits, the odd one
// in the high four), and a row of the machine's screen (one colour number a byte) taken into
// such a row: the columns that differ are found and written in the same pass, 16 columns at a
// time. A plain version for every processor, and ones in vectors of 16 and 32 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hosts/picture/view.h"

namespace hosts::picture {

// Columns are compared and taken 16 at a time, each group starting at an even column.
constexpr int kNibbleGroup = 16;

enum class NibbleKind { Plain, Sse2, Avx2 };

// Compares columns x0..x1 (0 <= x0 <= x1 < n) of `next` (the low four bits of each byte
// count) with the packed row `packed`, writes those that differ into it and nothing outside
// x0..x1, and narrows x0..x1 to the first and the last column that differed. False when none
// did. Both rows are n columns (n even, at least 16), and are read only within them.
// The rows of a box at once, in the widest version the processor has (asked once per box):
// changed[y] is set for each row y of the box, true where it differed; returns the box of
// the columns that differed (empty when none did).
struct NibbleRows {
  const uint8_t* next;
  ptrdiff_t next_pitch;
  uint8_t* packed;
  ptrdiff_t packed_pitch;
  int n;
};
Rect TakeNibbleBox(const NibbleRows& rows, Rect box, bool* changed);
// One version on purpose, for the tests that hold them to each other: only where the
// processor has it (NibbleKindRuns).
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
