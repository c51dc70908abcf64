// Colour numbers to window pixels, plain and in vectors.
#include "hosts/picture/spread.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace hosts::picture {
namespace {

// Eight bytes are read at a time and taken apart by shifts, which takes half the steps of
// reading them one by one; the block's other rows are copies of its first.
template <int S>
void SpreadPlain(const SpreadJob& j) {
  for (int r = 0; r < j.rows; ++r) {
    const uint8_t* from = j.from + r * j.from_pitch;
    uint32_t* const row = j.out + r * j.out_pitch * S;
    uint32_t* out = row;
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= j.n; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, from + i, sizeof bytes);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k, bytes >>= 8) {
          const uint32_t c = j.colours[bytes & 15];
          for (int s = 0; s < S; ++s) *out++ = c;
        }
      }
    }
    for (; i < j.n; ++i) {
      const uint32_t c = j.colours[from[i] & 15];
      for (int s = 0; s < S; ++s) *out++ = c;
    }
    for (int k = 1; k < S; ++k)
      std::memcpy(row + k * j.out_pitch, row, static_cast<size_t>(j.n) * S * sizeof(uint32_t));
  }
}

#if defined(__x86_64__)
// Each of a pixel's four bytes is looked up for 16 pixels at once (pshufb on a table of that
// byte of the 16 colours), and the four results interleaved into 16 pixels; at scale 2 each
// pixel is doubled by a shuffle and both rows of the blocks are stored from the registers.
template <int S>
__attribute__((target("ssse3"))) void SpreadVector(const SpreadJob& j) {
  alignas(16) uint8_t planes[4][16];
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 4; ++b) planes[b][i] = static_cast<uint8_t>(j.colours[i] >> (8 * b));
  const __m128i t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i t2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i t3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i low = _mm_set1_epi8(15);
  auto store = [](uint32_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
  for (int r = 0; r < j.rows; ++r) {
    const uint8_t* from = j.from + r * j.from_pitch;
    uint32_t* const row = j.out + r * j.out_pitch * S;
    uint32_t* const below = row + (S > 1 ? j.out_pitch : 0);
    int i = 0;
    for (; i + 16 <= j.n; i += 16) {
      const __m128i v =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), low);
      const __m128i b0 = _mm_shuffle_epi8(t0, v), b1 = _mm_shuffle_epi8(t1, v);
      const __m128i b2 = _mm_shuffle_epi8(t2, v), b3 = _mm_shuffle_epi8(t3, v);
      const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
      const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
      const __m128i p[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                            _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
      for (int k = 0; k < 4; ++k) {
        if constexpr (S == 1) {
          store(row + i + 4 * k, p[k]);
        } else {
          const __m128i a = _mm_unpacklo_epi32(p[k], p[k]), b = _mm_unpackhi_epi32(p[k], p[k]);
          uint32_t* at = row + 2 * (i + 4 * k);
          store(at, a);
          store(at + 4, b);
          store(below + 2 * (i + 4 * k), a);
          store(below + 2 * (i + 4 * k) + 4, b);
        }
      }
    }
    for (; i < j.n; ++i) {
      const uint32_t c = j.colours[from[i] & 15];
      for (int s = 0; s < S; ++s) row[i * S + s] = below[i * S + s] = c;
    }
  }
}

bool HasVectors() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}
#endif

}  // namespace

bool SpreadWith(SpreadKind kind, const SpreadJob& job) {
  if (kind == SpreadKind::Plain) {
    (job.scale == 2 ? SpreadPlain<2> : SpreadPlain<1>)(job);
    return true;
  }
#if defined(__x86_64__)
  if (HasVectors()) {
    (job.scale == 2 ? SpreadVector<2> : SpreadVector<1>)(job);
    return true;
  }
#endif
  return false;
}

void Spread(const SpreadJob& job) {
  if (!SpreadWith(SpreadKind::Vector, job)) SpreadWith(SpreadKind::Plain, job);
}

}  // namespace hosts::picture
