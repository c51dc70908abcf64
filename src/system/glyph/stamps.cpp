// Letters from stamps: each byte's letter, marks and all, is drawn once for a magnification
// and drawing style and then copied, which takes a fraction of drawing its strokes again.
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "system/state/state.h"
#include "system/glyph/glyph.h"
#include "machine/graphics/graphics_stamp.h"

namespace sys {

namespace {

// What a letter's pixels depend on besides its byte: the surface's drawing style and the
// magnification the marks' geometry is taken from.
struct StampKey {
  bgi::StampStyle style;
  int16_t size;
  int16_t multiples[7];  // C2CharSize .. C9CharSize
};

// The seven multiples lie side by side in the shared state: read as one run of bytes.
constexpr size_t kMultiples = sizeof StampKey::multiples;
static_assert(offsetof(State, C9CharSize) - offsetof(State, C2CharSize) ==
              kMultiples - sizeof(int16_t));
const unsigned char* Multiples() {
  return reinterpret_cast<const unsigned char*>(&g) + offsetof(State, C2CharSize);
}

StampKey CurrentKey() {
  StampKey k{bgi::CurrentStampStyle(), g.CharSize, {}};
  std::memcpy(k.multiples, Multiples(), kMultiples);
  return k;
}

// Whether letters drawn now would come out as they did under key.
inline bool StillHolds(const StampKey& k) {
  return k.size == g.CharSize && std::memcmp(k.multiples, Multiples(), kMultiples) == 0 &&
         bgi::InStampStyle(k.style);
}

struct StampSet {
  StampKey key;
  std::array<bgi::Stamp, 256> letters;
  std::array<bool, 256> recorded{};
};

// A page alternates between two states at most (the line style the first arc leaves), and a
// run changes magnification or colour rarely: a few sets are plenty. The oldest goes first.
constexpr size_t kSets = 4;
std::array<std::unique_ptr<StampSet>, kSets> sets;
size_t next_free = 0;
bool stamps_on = true;

[[gnu::noinline]] StampSet& FindSet() {
  for (size_t i = 0; i < kSets; ++i) {
    if (sets[i] && StillHolds(sets[i]->key)) return *sets[i];
  }
  auto& set = sets[next_free];
  next_free = (next_free + 1) % kSets;
  set = std::make_unique<StampSet>();
  set->key = CurrentKey();
  return *set;
}

// The set of the last letters, and what it was proved against: the magnification and
// multiples as they were, and the surface's state as it was, compared whole before each
// letter. While both are unchanged, so is everything the set's letters depend on; any change,
// by whatever writer, sends the next letter to FindSet again.
struct Proof {
  bool taken = false;
  int16_t size = 0;
  int16_t multiples[7] = {};
  bgi::StampTarget target;
  bool Holds() const { return HoldsSys() && target.Holds(); }
#if defined(__x86_64__)
  KOVANE_STAMP_WIDE bool HoldsWide() const { return HoldsSys() && target.HoldsWide(); }
#endif
  bool HoldsSys() const {
    return taken && size == g.CharSize && std::memcmp(multiples, Multiples(), kMultiples) == 0;
  }
};
StampSet* current = nullptr;
Proof proof;

struct Drawing {
  void (*draw)(uint8_t);
  uint8_t byte;
};

void DrawAt(void* context, int x, int y) {
  const auto* d = static_cast<const Drawing*>(context);
  const int16_t keep_x = g.iXPos, keep_y = g.iYPos;
  g.iXPos = static_cast<int16_t>(x);
  g.iYPos = static_cast<int16_t>(y);
  d->draw(d->byte);
  g.iXPos = keep_x;
  g.iYPos = keep_y;
}

// Where a letter's strokes can go around its 8x8 cell: marks rise up to about four
// magnifications above it, the horn and the moved tones reach past its right edge, the dot
// falls below it, and the capital's horn stands 8 pixels high at any magnification.
bgi::StampReach ReachOf(int size) {
  return {-3 * size - 4, -8 * size - 12, 13 * size + 4, 12 * size + 4};
}

// Apart from StampLetter, so that the common path keeps a small frame.
[[gnu::noinline]] void Record(StampSet& set, uint8_t b, void (*draw)(uint8_t)) {
  Drawing d{draw, b};
  set.letters[b].Record(&DrawAt, &d, ReachOf(g.CharSize));
  set.recorded[b] = true;
}

// Apart from StampLetter, as the letters that are not plain stamps are few.
[[gnu::noinline]] void PutOther(uint8_t b, void (*draw)(uint8_t)) {
  StampSet& set = *current;
  if (!set.recorded[b]) Record(set, b, draw);  // puts the state back as it was
  const bgi::Stamp& stamp = set.letters[b];
  if (stamp.Plain()) {
    stamp.Put(g.iXPos, g.iYPos, proof.target.Clip());
  } else if (stamp.Usable()) {
    stamp.Put(g.iXPos, g.iYPos);
  } else {
    draw(b);
  }
}

[[gnu::noinline]] void Prove() {
  current = &FindSet();
  proof.size = g.CharSize;
  std::memcpy(proof.multiples, Multiples(), kMultiples);
  proof.target.Take();
  proof.taken = true;
}

// Before the first letter, and after a change: the set found again, or the letter drawn.
[[gnu::noinline]] bool Reprove(uint8_t b, void (*draw)(uint8_t)) {
  if (!stamps_on) {
    draw(b);
    return false;
  }
  Prove();
  return true;
}

[[gnu::noinline]] void StampLetterPlain(uint8_t b, void (*draw)(uint8_t)) {
  if (!proof.Holds()) [[unlikely]] {
    if (!Reprove(b, draw)) return;
  }
  const bgi::Stamp& stamp = current->letters[b];
  if (stamp.Plain()) [[likely]] {
    stamp.Put(g.iXPos, g.iYPos, proof.target.Clip());
  } else {
    PutOther(b, draw);
  }
}

#if defined(__x86_64__)
// The same, the state compared in wide lanes and the stamp put with masked stores.
[[gnu::noinline]] KOVANE_STAMP_WIDE void StampLetterWide(uint8_t b, void (*draw)(uint8_t)) {
  if (!proof.HoldsWide()) [[unlikely]] {
    if (!Reprove(b, draw)) return;
  }
  const bgi::Stamp& stamp = current->letters[b];
  if (stamp.Plain()) [[likely]] {
    stamp.PutWide(g.iXPos, g.iYPos, proof.target.Clip());
  } else {
    PutOther(b, draw);
  }
}
#endif

}  // namespace

void StampLetter(uint8_t b, void (*draw)(uint8_t)) {
#if defined(__x86_64__)
  if (bgi::UsingStampVectors()) {
    StampLetterWide(b, draw);
    return;
  }
#endif
  StampLetterPlain(b, draw);
}

void UseLetterStamps(bool on) {
  stamps_on = on;
  proof.taken = false;
  current = nullptr;
  for (auto& s : sets) s.reset();
}

}  // namespace sys
