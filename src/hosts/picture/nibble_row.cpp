// Colour numbers two to a byte, and the columns of a row that differ from a packed row.
#include "hosts/picture/nibble_row.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace hosts::picture {
namespace {

// 16 columns of a packed row as one word whose four-bit digit i is column i, whatever the
// processor's byte order.
uint64_t LittleWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
void PutLittleWord(uint8_t* p, uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, sizeof w);
}

// Eight colour numbers (bytes, least significant first) folded to four bits each by halving
// the gaps between them three times.
uint32_t PackEight(uint64_t w) {
  w &= 0x0F0F0F0F0F0F0F0Full;
  w = (w | w >> 4) & 0x00FF00FF00FF00FFull;
  w = (w | w >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(w | w >> 16);
}
uint64_t PackSixteen(const uint8_t* next) {
  return PackEight(LittleWord(next)) | uint64_t{PackEight(LittleWord(next + 8))} << 32;
}

// The first and the last column found to differ; lo < 0 before any is.
struct Span {
  int lo = -1, hi = -1;
};

// `diff` holds the differing digits of the 16 columns from u; columns are visited left to right.
void Note(Span& s, int u, uint64_t diff) {
  if (s.lo < 0) s.lo = u + std::countr_zero(diff) / 4;
  s.hi = u + 15 - std::countl_zero(diff) / 4;
}

struct PlainPack {
  static uint64_t Sixteen(const uint8_t* next) { return PackSixteen(next); }
};

#if defined(__x86_64__)
// Each pair of bytes folded into one by a shift within 16-bit lanes, the lanes narrowed to
// bytes (SSE2, which every x86-64 processor has).
__m128i FoldPairs(__m128i a, __m128i b) {
  const __m128i low = _mm_set1_epi8(15), bytes = _mm_set1_epi16(0xFF);
  a = _mm_and_si128(a, low);
  b = _mm_and_si128(b, low);
  a = _mm_and_si128(_mm_or_si128(a, _mm_srli_epi16(a, 4)), bytes);
  b = _mm_and_si128(_mm_or_si128(b, _mm_srli_epi16(b, 4)), bytes);
  return _mm_packus_epi16(a, b);
}
__m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

struct VectorPack {
  static uint64_t Sixteen(const uint8_t* next) {
    return static_cast<uint64_t>(_mm_cvtsi128_si64(FoldPairs(Load16(next), _mm_setzero_si128())));
  }
};
#endif

// The 16 columns from u, only the digits in `mask` compared and taken.
template <typename Pack>
void TakeGroup(const uint8_t* next, uint8_t* packed, int u, uint64_t mask, Span& s) {
  const uint64_t old = LittleWord(packed + u / 2);
  const uint64_t diff = (old ^ Pack::Sixteen(next + u)) & mask;
  if (diff == 0) return;
  PutLittleWord(packed + u / 2, old ^ diff);
  Note(s, u, diff);
}

// Columns a..b (fewer than 16) in one group under a mask; the group starts at an even column
// (a byte of the packed row) and, near the row's end, far enough left to stay in the row.
template <typename Pack>
void TakeFew(const uint8_t* next, uint8_t* packed, int n, int a, int b, Span& s) {
  const int u = std::min(a & -2, n - kNibbleGroup);
  const uint64_t mask = (~uint64_t{0} << 4 * (a - u)) & (~uint64_t{0} >> 4 * (u + 15 - b));
  TakeGroup<Pack>(next, packed, u, mask, s);
}

// Whole groups from an even column u to end (exclusive), every digit taken.
template <typename Pack>
void TakeWhole(const uint8_t* next, uint8_t* packed, int u, int end, Span& s) {
  for (; u < end; u += kNibbleGroup) TakeGroup<Pack>(next, packed, u, ~uint64_t{0}, s);
}

#if defined(__x86_64__)
// The differing digits of a vector's groups, in order (x86 is little-endian: word i of the
// vector is group i).
template <int kWords>
void NoteWords(Span& s, int u, const uint64_t (&words)[kWords]) {
  for (int i = 0; i < kWords; ++i)
    if (words[i] != 0) Note(s, u + kNibbleGroup * i, words[i]);
}
void NoteVector(Span& s, int u, __m128i diff) {
  uint64_t words[2];
  std::memcpy(words, &diff, sizeof words);
  NoteWords(s, u, words);
}

// 32 columns a step, compared with the packed row and stored whole (digits that did not
// differ are written as they were). Only the first differing step and the last are looked
// into for their columns: a new page differs in nearly every step.
void WholeSse2(const uint8_t* next, uint8_t* packed, int u, int end, Span& s) {
  __m128i last = _mm_setzero_si128();
  int last_u = -1;
  for (; u + 32 <= end; u += 32) {
    const __m128i now = FoldPairs(Load16(next + u), Load16(next + u + 16));
    __m128i* const at = reinterpret_cast<__m128i*>(packed + u / 2);
    const __m128i diff = _mm_xor_si128(now, _mm_loadu_si128(at));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) {
      if (s.lo < 0) {
        NoteVector(s, u, diff);
      } else {
        last = diff;
        last_u = u;
      }
    }
    _mm_storeu_si128(at, now);
  }
  if (last_u >= 0) NoteVector(s, last_u, last);
  TakeWhole<VectorPack>(next, packed, u, end, s);
}

// 64 columns a step: pairs of bytes folded by a multiply-add (weights 1 and 16), narrowed,
// the narrowing's lane order put right, then as in the 16-byte version.
__attribute__((target("avx2"))) inline __m256i FoldPairs32(const uint8_t* p) {
  return _mm256_maddubs_epi16(
      _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                       _mm256_set1_epi8(15)),
      _mm256_set1_epi16(0x1001));
}

__attribute__((target("avx2"))) void NoteVector32(Span& s, int u, __m256i diff) {
  uint64_t words[4];
  std::memcpy(words, &diff, sizeof words);
  NoteWords(s, u, words);
}

__attribute__((target("avx2"))) void WholeAvx2(const uint8_t* next, uint8_t* packed, int u, int end,
                                               Span& s) {
  __m256i last = _mm256_setzero_si256();
  int last_u = -1;
  for (; u + 64 <= end; u += 64) {
    const __m256i now = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(FoldPairs32(next + u), FoldPairs32(next + u + 32)), 0xD8);
    __m256i* const at = reinterpret_cast<__m256i*>(packed + u / 2);
    const __m256i diff = _mm256_xor_si256(now, _mm256_loadu_si256(at));
    if (!_mm256_testz_si256(diff, diff)) {
      if (s.lo < 0) {
        NoteVector32(s, u, diff);
      } else {
        last = diff;
        last_u = u;
      }
    }
    _mm256_storeu_si256(at, now);
  }
  if (last_u >= 0) NoteVector32(s, last_u, last);
  // The 16-byte code after this one is not in the 32-byte encoding: with the vectors' upper
  // halves left in use, each of its instructions (and the colours' spreading after it) waits
  // on them.
  _mm256_zeroupper();
  WholeSse2(next, packed, u, end, s);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

// A leading odd column goes with the group before it, whole groups follow, and the last few
// columns make one more group.
// Spans narrower than a vector's step (a tick's digit) go group by group without the call.
template <typename Pack, void (*Whole)(const uint8_t*, uint8_t*, int, int, Span&), int kStep>
bool TakeColumns(const uint8_t* next, uint8_t* packed, int n, int& x0, int& x1) {
  Span s;
  int a = x0;
  if (a & 1) {
    const int b = std::min(x1, a + kNibbleGroup - 2);
    TakeFew<Pack>(next, packed, n, a, b, s);
    a = b + 1;
  }
  const int whole = (x1 + 1 - a) & -kNibbleGroup;
  if (whole >= kStep) {
    Whole(next, packed, a, a + whole, s);
  } else if (whole > 0) {
    TakeWhole<Pack>(next, packed, a, a + whole, s);
  }
  a += whole;
  if (a <= x1) TakeFew<Pack>(next, packed, n, a, x1, s);
  if (s.lo < 0) return false;
  x0 = s.lo;
  x1 = s.hi;
  return true;
}

template <typename Pack, void (*Whole)(const uint8_t*, uint8_t*, int, int, Span&), int kStep>
[[gnu::flatten]] Rect TakeBox(const NibbleRows& m, Rect box, bool* changed) {
  Rect r;
  for (int y = box.y0; y <= box.y1; ++y) {
    int x0 = box.x0, x1 = box.x1;
    changed[y] = TakeColumns<Pack, Whole, kStep>(m.next + y * m.next_pitch,
                                                 m.packed + y * m.packed_pitch, m.n, x0, x1);
    if (!changed[y]) continue;
    AddRowSpan(r, y, x0, x1);
  }
  return r;
}

using Take = bool (*)(const uint8_t*, uint8_t*, int, int&, int&);
using TakeRows = Rect (*)(const NibbleRows&, Rect, bool*);

Take TakeFor(NibbleKind kind) {
#if defined(__x86_64__)
  if (kind == NibbleKind::Avx2) return HasAvx2() ? TakeColumns<VectorPack, WholeAvx2, 64> : nullptr;
  if (kind == NibbleKind::Sse2) return TakeColumns<VectorPack, WholeSse2, 32>;
#endif
  return kind == NibbleKind::Plain ? TakeColumns<PlainPack, TakeWhole<PlainPack>, kNibbleGroup>
                                   : nullptr;
}

TakeRows WidestBox() {
  static const TakeRows take = [] {
#if defined(__x86_64__)
    if (HasAvx2()) return TakeBox<VectorPack, WholeAvx2, 64>;
    return TakeBox<VectorPack, WholeSse2, 32>;
#else
    return TakeBox<PlainPack, TakeWhole<PlainPack>, kNibbleGroup>;
#endif
  }();
  return take;
}

}  // namespace

bool NibbleKindRuns(NibbleKind kind) { return TakeFor(kind) != nullptr; }

bool TakeNibbleColumnsWith(NibbleKind kind, const uint8_t* next, uint8_t* packed, int n, int& x0,
                           int& x1) {
  const Take take = TakeFor(kind);
  return take != nullptr && take(next, packed, n, x0, x1);
}

Rect TakeNibbleBox(const NibbleRows& rows, Rect box, bool* changed) {
  return box.Empty() ? box : WidestBox()(rows, box, changed);
}

void PackNibbleRow(const uint8_t* next, uint8_t* packed, int n) {
  int u = 0;
#if defined(__x86_64__)
  for (; u + 32 <= n; u += 32)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + u / 2),
                     FoldPairs(Load16(next + u), Load16(next + u + 16)));
#endif
  for (; u < n; u += kNibbleGroup) PutLittleWord(packed + u / 2, PackSixteen(next + u));
}

}  // namespace hosts::picture
