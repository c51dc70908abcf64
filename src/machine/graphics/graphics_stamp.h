// Stamps: a drawing made once through the graphics surface and then replayed by copying its
// pixels. Replaying puts exactly the pixels the drawing would have put at the new place, cut
// to the clip the same way, and leaves the drawing state as the drawing left it; it is much
// cheaper than drawing letters and marks stroke by stroke.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/graphics/graphics_state.h"
#include "machine/machine.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Code for processors with AVX-512 (byte masks, 64-byte lanes): only reached after
// StampVectorsAvailable(), and inlined only into code built the same way.
#define KOVANE_STAMP_WIDE __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#endif

namespace bgi {

// The part of the drawing state that letters and strokes are drawn in: colour, line style,
// text style. The viewport and position only translate a drawing; the background and fill
// are not read. Kept as the bytes of the state's run of fields from colour to the vertical
// justification, with the fields no drawing reads zeroed, so that it compares in a few
// wide steps: it is asked before every stamp.
struct alignas(16) StampStyle {
  static constexpr size_t kWords = 8;
  uint64_t words[kWords];
};
StampStyle CurrentStampStyle();

namespace stamp_detail {
inline constexpr uint64_t kEveryByte = 0x0101010101010101ull;
struct StyleBlock {
  static constexpr size_t kOffset = offsetof(machine::GraphicsState, color);
  static constexpr size_t kSize = offsetof(machine::GraphicsState, vert) + sizeof(int) - kOffset;
  static_assert(kSize == sizeof(StampStyle));
  static const StampStyle kMask;  // 0xFF over the bytes of the fields drawing reads
};
inline const unsigned char* StateBytes() {
  return reinterpret_cast<const unsigned char*>(&machine::machine.gfx);
}
}  // namespace stamp_detail

// Whether the surface draws in style s now. In lanes of 16 bytes (every x86-64 has them,
// and the compiler keeps the masks as memory operands): a quarter of the steps of words.
inline bool InStampStyle(const StampStyle& s) {
  using stamp_detail::StyleBlock;
  using Lane = uint64_t __attribute__((vector_size(16)));
  constexpr size_t kLanes = sizeof(StampStyle) / sizeof(Lane);
  static_assert(kLanes == 4);  // spelt out: a loop here is not unrolled
  const unsigned char* now = stamp_detail::StateBytes() + StyleBlock::kOffset;
  auto load = [](const void* at) {
    Lane v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  auto lane = [&](size_t i) {
    return (load(now + i * sizeof(Lane)) ^ load(&s.words[2 * i])) &
           load(&StyleBlock::kMask.words[2 * i]);
  };
  const Lane d = lane(0) | lane(1) | lane(2) | lane(3);
  return (d[0] | d[1]) == 0;
}

// Inclusive box, relative to a drawing's origin, that it is expected to stay inside.
struct StampReach {
  int left, top, right, bottom;
};

// Where stamps go and where they are cut, worked out from the viewport: the origin's shift to
// the screen, and the box (screen coordinates) inside which a put needs no cutting. The box is
// empty when the viewport leaves the screen (the state is a plain record anyone may assign).
struct StampClip {
  int64_t vp_left = 0, vp_top = 0;
  int64_t left = 0, top = 0, right = -1, bottom = -1;
};
StampClip CurrentStampClip();

// Whether stamps are put with the processor's masked byte stores (up to 32 painted pixels of
// a row in one store, nothing read) and their state compared in wide lanes: on by default
// where the processor has them. Off, and on processors without them, every put blends words
// of eight pixels. StampVectorsAvailable() is false when the processor has none.
bool StampVectorsAvailable();
void UseStampVectors(bool on);
namespace stamp_detail {
extern bool use_vectors;
}  // namespace stamp_detail
inline bool UsingStampVectors() { return stamp_detail::use_vectors; }

// The state stamps are put in, taken once and asked before each of a run of puts: the style
// and the viewport. Holds() compares the live bytes with the ones taken, whole and unmasked,
// so a change by any writer shows (a change of a field no drawing reads only costs taking it
// again); while it holds, so does the clip worked out when it was taken.
class StampTarget {
 public:
  void Take();
  bool Holds() const {
    using Lane = uint64_t __attribute__((vector_size(16)));
    const unsigned char* now = stamp_detail::StateBytes() + kOffset;
    auto lane = [&](size_t at) {
      Lane a, b;
      std::memcpy(&a, now + at, sizeof a);
      std::memcpy(&b, taken_ + at, sizeof b);
      return a ^ b;
    };
    // Spelt out (a loop here is not unrolled); the last lane overlaps the one before it.
    static_assert(kSize > 4 * sizeof(Lane) && kSize <= 6 * sizeof(Lane));
    const Lane d = lane(0) | lane(16) | lane(32) | lane(48) | lane(64) | lane(kSize - 16);
    return (d[0] | d[1]) == 0;
  }
#if defined(__x86_64__)
  // Holds() in one 64-byte lane and one of 32 overlapping it.
  KOVANE_STAMP_WIDE bool HoldsWide() const {
    static_assert(kSize > 64 && kSize <= 96);
    const unsigned char* now = stamp_detail::StateBytes() + kOffset;
    const __mmask16 head =
        _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(now), _mm512_loadu_si512(taken_));
    const __mmask8 tail = _mm256_cmpneq_epi32_mask(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + kSize - 32)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taken_ + kSize - 32)));
    return (head | tail) == 0;
  }
#endif
  const StampClip& Clip() const { return clip_; }

 private:
  static constexpr size_t kOffset = offsetof(machine::GraphicsState, color);
  static constexpr size_t kSize = offsetof(machine::GraphicsState, vp_clip) + sizeof(int) - kOffset;
  unsigned char taken_[kSize] = {};
  StampClip clip_;
};

class Stamp {
 public:
  using Draw = void (*)(void* context, int x, int y);

  // Draws draw(context, x, y) once, clipped to its reach laid on the screen's top left corner,
  // keeps what it painted, and puts back the pixels, the change record and the state as they
  // were. Usable() tells whether it can be replayed: not when the drawing painted more than
  // one colour, touched the edge of its reach (it may have been cut there), or changed
  // anything but its style (the viewport, the position, the palette, the fill).
  // The drawing must paint the same for the same style wherever its origin is.
  void Record(Draw draw, void* context, const StampReach& reach);
  bool Usable() const { return usable_; }

  // Puts the recorded pixels with the origin at (x, y), viewport coordinates, and sets the
  // style the drawing left. Call only while InStampStyle() holds for the style recorded in.
  void Put(int x, int y) const {
    if (changes_state_) ApplyStyle();
    if (x1_ >= x0_) PutIn(x, y, CurrentStampClip());
  }

  // A stamp that paints and leaves the style as it found it: the common letter, put with
  // Put(x, y, clip) by callers that keep the clip themselves.
  bool Plain() const { return plain_; }
  // Put(x, y) for a Plain() stamp, with the clip of the state in force.
  void Put(int x, int y, const StampClip& clip) const { PutIn(x, y, clip); }
#if defined(__x86_64__)
  // The same for code built for the vectors, while UsingStampVectors().
  KOVANE_STAMP_WIDE void PutWide(int x, int y, const StampClip& clip) const {
    int64_t ax, ay;
    if (!Whole(x, y, clip, x0_, x1_, &ax, &ay)) return;
    PutSpans(At(ax, ay));
    MarkChangedWide(ax, ay);
  }
#endif

 private:
  struct Word {
    int32_t offset;  // dy * screen width + dx of its first pixel
    int16_t dx, dy;  // on the grid of 8 pixels from the origin
    // Byte i of keep 0xFF when pixel dx + i is left as it is, of paint the colour when it is
    // painted: the put is two steps a word.
    uint64_t keep, paint;
  };
  // Up to 32 pixels of a row from its first painted one: a masked store puts them all.
  struct Span {
    int32_t offset;    // dy * screen width + dx of its first pixel
    uint32_t painted;  // bit i set when pixel dx + i is painted
  };
  // Inside the clip (every letter of a page) the words are blended without further tests.
  void PutIn(int x, int y, const StampClip& clip) const {
    if (UsingStampVectors()) {
      PutWideApart(x, y, clip);
      return;
    }
    int64_t ax, ay;
    if (!Whole(x, y, clip, word_x0_, word_x1_, &ax, &ay)) return;
    PutWords(At(ax, ay));
    MarkChanged(ax, ay);
  }
  void PutWideApart(int x, int y, const StampClip& clip) const;  // PutWide, not inlined
  // The origin (x, y) on the screen in *ax, *ay when the stamp lies whole inside the clip,
  // the pixels from left to right written (the painted ones for masked stores, the words'
  // for blends); false, the stamp put cut to the clip, when not.
  bool Whole(int x, int y, const StampClip& clip, int left, int right, int64_t* ax,
             int64_t* ay) const {
    *ax = int64_t{x} + clip.vp_left;
    *ay = int64_t{y} + clip.vp_top;
    if (*ax + left < clip.left || *ax + right > clip.right || *ay + y0_ < clip.top ||
        *ay + y1_ > clip.bottom) {
      PutClipped(*ax, *ay);
      return false;
    }
    return true;
  }
  static uint8_t* At(int64_t ax, int64_t ay) {
    return &machine::machine.fb.pixels[0][0] + (ay * machine::kScreenWidth + ax);
  }
  void MarkChanged(int64_t ax, int64_t ay) const {
    machine::machine.fb.Changed(static_cast<int>(ax + x0_), static_cast<int>(ay + y0_),
                                static_cast<int>(ax + x1_), static_cast<int>(ay + y1_));
  }
  void PutWords(uint8_t* const base) const {
    const Word* w = words_.data();
    const Word* const end = w + words_.size();
    auto blend = [base](const Word& word) {
      uint8_t* p = base + word.offset;
      uint64_t v;
      std::memcpy(&v, p, 8);
      v = (v & word.keep) | word.paint;
      std::memcpy(p, &v, 8);
    };
    // Four words a step, the odd ones first: a letter has about ten, and the loop's own steps
    // and its branch cost more per word than the blending (by eight it was slower again).
    switch (words_.size() & 3) {
      case 3: blend(*w++); [[fallthrough]];
      case 2: blend(*w++); [[fallthrough]];
      case 1: blend(*w++); break;
      default: break;
    }
    while (w != end) {
      blend(w[0]);
      blend(w[1]);
      blend(w[2]);
      blend(w[3]);
      w += 4;
    }
  }
  // MarkChanged() in one lane, without a branch a corner.
  KOVANE_STAMP_WIDE void MarkChangedWide(int64_t ax, int64_t ay) const {
    machine::Framebuffer& fb = machine::machine.fb;
    static_assert(sizeof fb.dirty == 4 * sizeof(int));
    const int x = static_cast<int>(ax), y = static_cast<int>(ay);
    const __m128i box = _mm_setr_epi32(x + x0_, y + y0_, x + x1_, y + y1_);
    if (fb.dirty.Empty()) [[unlikely]] {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&fb.dirty), box);
    } else {
      const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&fb.dirty));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&fb.dirty),
                       _mm_blend_epi32(_mm_min_epi32(now, box), _mm_max_epi32(now, box), 0xC));
    }
    ++fb.serial;
  }
#if defined(__x86_64__)
  // One masked store a span, the odd ones first and then four a step, as the words.
  KOVANE_STAMP_WIDE void PutSpans(uint8_t* base) const {
    const __m256i paint = _mm256_set1_epi8(static_cast<char>(colour_));
    const Span* s = spans_.data();
    const Span* const end = s + spans_.size();
    auto put = [&](const Span& span) KOVANE_STAMP_WIDE {
      _mm256_mask_storeu_epi8(base + span.offset, span.painted, paint);
    };
    switch (spans_.size() & 3) {
      case 3: put(*s++); [[fallthrough]];
      case 2: put(*s++); [[fallthrough]];
      case 1: put(*s++); break;
      default: break;
    }
    for (; s != end; s += 4) {
      put(s[0]);
      put(s[1]);
      put(s[2]);
      put(s[3]);
    }
  }
#endif
  void PutClipped(int64_t ax, int64_t ay) const;
  void ApplyStyle() const;
  bool CollectRow(int y, int x0, int x1, int ox, int oy, int* colour);

  bool usable_ = false;
  bool changes_state_ = false;
  bool plain_ = false;  // usable, painting, and leaving the style alone
  uint8_t colour_ = 0;
  int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;  // painted box; x1_ < x0_ when nothing was painted
  int word_x0_ = INT32_MAX;                  // the leftmost pixel a word covers
  int word_x1_ = INT32_MIN;                  // the rightmost pixel a word covers
  std::vector<Word> words_;
  std::vector<Span> spans_;
  std::unique_ptr<const StampStyle> after_;  // the style left, when not the one drawn in
};

}  // namespace bgi
