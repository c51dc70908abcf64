// The Adler-32 checksum of a zlib stream, in 16-byte steps: the one pass over a picture's
// rows that zlib's own checksum makes byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace formats {

// The checksum of n bytes at p, continuing from adler (1 for a new stream).
uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n);

}  // namespace formats
