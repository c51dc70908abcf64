#include "formats/adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formats {

namespace {

constexpr uint32_t kMod = 65521;
// The most bytes whose sums stay below 2^32 before they must be reduced (zlib's NMAX), a
// multiple of 16.
constexpr size_t kRun = 5552;

#if defined(__SSE2__)
uint32_t Sum(__m128i v) {  // of the four 32-bit lanes
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Whole blocks of 16 bytes, at most kRun bytes. Over the blocks, with a and b as they were
// before them: a grows by the sum of the bytes; b by 16 a for each block, 16 times the bytes
// summed before each block, and each byte weighted by 16 down to 1 by its place in its block.
void Blocks(const uint8_t* p, size_t blocks, uint32_t* a, uint32_t* b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i w_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sum = zero, before = zero, weighted = zero;
  for (size_t k = 0; k < blocks; ++k, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    before = _mm_add_epi32(before, sum);
    sum = _mm_add_epi32(sum, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), w_low));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), w_high));
  }
  const uint64_t grown =
      uint64_t{*b} + uint64_t{*a} * 16 * blocks + uint64_t{Sum(before)} * 16 + Sum(weighted);
  *b = static_cast<uint32_t>(grown % kMod);
  *a = static_cast<uint32_t>((*a + uint64_t{Sum(sum)}) % kMod);
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
#if defined(__SSE2__)
  while (n >= 16) {
    const size_t blocks = std::min(n, kRun) / 16;
    Blocks(p, blocks, &a, &b);
    p += blocks * 16;
    n -= blocks * 16;
  }
#endif
  while (n > 0) {
    const size_t run = std::min(n, kRun);
    for (size_t i = 0; i < run; ++i) {
      a += p[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    p += run;
    n -= run;
  }
  return b << 16 | a;
}

}  // namespace formats
