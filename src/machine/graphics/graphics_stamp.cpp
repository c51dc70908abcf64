// Stamps are recorded on the live buffer: the reach is saved, filled with a value no colour
// has, drawn on and put back, so that the drawing runs through the very code it replaces.
// A stamp that cannot be trusted (a second colour, a drawing cut by its reach or changing
// more than its style) is marked unusable, and the caller draws instead.
#include "machine/graphics/graphics_stamp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/graphics/graphics_raster.h"
#include "machine/machine.h"

namespace bgi {

namespace {

constexpr uint8_t kUnpainted = 0x10;  // every writer masks colours to 0-15
constexpr int kRow = machine::kScreenWidth;

using stamp_detail::StyleBlock;

// Bit i set to the mask with byte i 0xFF, and back.
uint64_t ByteMask(unsigned bits) {
  uint64_t m = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (bits & (1u << i)) m |= uint64_t{0xFF} << (8 * i);
  return m;
}
unsigned PaintedBits(uint64_t mask) {
  unsigned bits = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((mask >> (8 * i)) & 1) bits |= 1u << i;
  return bits;
}

StampStyle StyleOf(const machine::GraphicsState& s) {
  StampStyle v;
  std::memcpy(v.words, reinterpret_cast<const unsigned char*>(&s) + StyleBlock::kOffset,
              sizeof v.words);
  for (size_t i = 0; i < StampStyle::kWords; ++i) v.words[i] &= StyleBlock::kMask.words[i];
  return v;
}

// Sets the style's fields of s to v, leaving the others.
void SetStyle(machine::GraphicsState& s, const StampStyle& v) {
  unsigned char* at = reinterpret_cast<unsigned char*>(&s) + StyleBlock::kOffset;
  uint64_t now[StampStyle::kWords];
  std::memcpy(now, at, sizeof now);
  for (size_t i = 0; i < StampStyle::kWords; ++i)
    now[i] = (now[i] & ~StyleBlock::kMask.words[i]) | v.words[i];
  std::memcpy(at, now, sizeof now);
}

bool SameStyle(const StampStyle& a, const StampStyle& b) {
  return std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

StampStyle MakeMask() {
  machine::GraphicsState ones;
  ones.bkcolor = ones.fill_pattern = ones.fill_color = 0;
  ones.color = ones.line_style = ones.thickness = ones.font = ones.direction = -1;
  ones.char_size = ones.mult_x = ones.div_x = ones.mult_y = ones.div_y = ones.horiz = ones.vert =
      -1;
  ones.line_pattern = ~0u;
  StampStyle m;
  std::memcpy(m.words, reinterpret_cast<const unsigned char*>(&ones) + StyleBlock::kOffset,
              sizeof m.words);
  return m;
}

}  // namespace

const StampStyle StyleBlock::kMask = MakeMask();

#if defined(__x86_64__)
KOVANE_STAMP_WIDE void Stamp::PutWideApart(int x, int y, const StampClip& clip) const {
  PutWide(x, y, clip);
}

bool StampVectorsAvailable() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  }();
  return has;
}
#else
void Stamp::PutWideApart(int, int, const StampClip&) const {}
bool StampVectorsAvailable() { return false; }
#endif

bool stamp_detail::use_vectors = StampVectorsAvailable();
void UseStampVectors(bool on) { stamp_detail::use_vectors = on && StampVectorsAvailable(); }

StampStyle CurrentStampStyle() { return StyleOf(machine::machine.gfx); }

StampClip CurrentStampClip() {
  const auto& s = machine::machine.gfx;
  StampClip c;
  c.vp_left = s.vp_left;
  c.vp_top = s.vp_top;
  // Off the screen, the viewport's puts are all cut pixel by pixel.
  if (s.vp_left < 0 || s.vp_top < 0 || s.vp_right >= machine::kScreenWidth ||
      s.vp_bottom >= machine::kScreenHeight)
    return c;
  if (s.vp_clip) {
    c.left = s.vp_left;
    c.top = s.vp_top;
    c.right = s.vp_right;
    c.bottom = s.vp_bottom;
  } else {
    c.right = machine::kScreenWidth - 1;
    c.bottom = machine::kScreenHeight - 1;
  }
  return c;
}

void StampTarget::Take() {
  std::memcpy(taken_, stamp_detail::StateBytes() + kOffset, kSize);
  clip_ = CurrentStampClip();
}

// The reach at the screen's top left corner, saved and filled with kUnpainted, and made the
// viewport: nothing the drawing does can reach beyond it. Everything is put back as it was.
class Scratch {
 public:
  Scratch(int w, int h) : w_(w), h_(h), saved_(static_cast<size_t>(w) * h) {
    auto& m = machine::machine;
    for (int y = 0; y < h; ++y) {
      std::memcpy(&saved_[static_cast<size_t>(y) * w], m.fb.pixels[y], static_cast<size_t>(w));
      std::memset(m.fb.pixels[y], kUnpainted, static_cast<size_t>(w));
    }
    m.gfx.vp_left = m.gfx.vp_top = 0;
    m.gfx.vp_right = w - 1;
    m.gfx.vp_bottom = h - 1;
    m.gfx.vp_clip = 1;
    m.fb.dirty = machine::DirtyRect{};
  }
  ~Scratch() {
    auto& m = machine::machine;
    for (int y = 0; y < h_; ++y)
      std::memcpy(m.fb.pixels[y], &saved_[static_cast<size_t>(y) * w_], static_cast<size_t>(w_));
    m.gfx = state_;
    m.fb.dirty = dirty_;
    m.fb.serial = serial_;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const machine::GraphicsState& State() const { return state_; }
  // Whether the drawing left the viewport, the position and the palette alone and painted
  // nothing on the reach's edge, where it may have been cut.
  bool Clean() const {
    const auto& m = machine::machine;
    const machine::DirtyRect& d = m.fb.dirty;
    return m.gfx.cp_x == state_.cp_x && m.gfx.cp_y == state_.cp_y && m.gfx.vp_left == 0 &&
           m.gfx.vp_top == 0 && m.gfx.vp_right == w_ - 1 && m.gfx.vp_bottom == h_ - 1 &&
           m.gfx.vp_clip == 1 && std::memcmp(&palette_, &m.fb.palette, sizeof palette_) == 0 &&
           (d.Empty() || (d.x0 > 0 && d.y0 > 0 && d.x1 < w_ - 1 && d.y1 < h_ - 1));
  }

 private:
  int w_, h_;
  std::vector<uint8_t> saved_;
  const machine::GraphicsState state_ = machine::machine.gfx;
  const machine::DirtyRect dirty_ = machine::machine.fb.dirty;
  const uint32_t serial_ = machine::machine.fb.serial;
  const machine::Palette palette_ = machine::machine.fb.palette;
};

void Stamp::Record(Draw draw, void* context, const StampReach& reach) {
  *this = Stamp{};
  const int w = reach.right - reach.left + 1, h = reach.bottom - reach.top + 1;
  if (w <= 2 || h <= 2 || w > kRow || h > machine::kScreenHeight) return;
  const int ox = -reach.left, oy = -reach.top;  // the origin, with the reach at (0, 0)
  Scratch scratch(w, h);
  draw(context, ox, oy);
  const auto& m = machine::machine;
  const machine::DirtyRect d = m.fb.dirty;
  const StampStyle after = StyleOf(m.gfx);
  // Only the style is replayed: a drawing that changed anything else cannot be stamped.
  machine::GraphicsState rest = m.gfx;
  SetStyle(rest, StyleOf(scratch.State()));
  rest.vp_left = scratch.State().vp_left;
  rest.vp_top = scratch.State().vp_top;
  rest.vp_right = scratch.State().vp_right;
  rest.vp_bottom = scratch.State().vp_bottom;
  rest.vp_clip = scratch.State().vp_clip;
  bool ok = scratch.Clean() && rest == scratch.State();
  if (ok && !d.Empty()) {
    x0_ = d.x0 - ox;
    y0_ = d.y0 - oy;
    x1_ = d.x1 - ox;
    y1_ = d.y1 - oy;
    int colour = -1;
    for (int y = d.y0; y <= d.y1 && ok; ++y) ok = CollectRow(y, d.x0, d.x1, ox, oy, &colour);
    colour_ = static_cast<uint8_t>(colour < 0 ? 0 : colour);
  }
  changes_state_ = !SameStyle(after, StyleOf(scratch.State()));
  if (changes_state_) after_ = std::make_unique<const StampStyle>(after);
  words_.shrink_to_fit();  // a page's letters keep their stamps for good
  spans_.shrink_to_fit();
  usable_ = ok;
  plain_ = ok && !changes_state_ && !words_.empty();
}

// The painted pixels of buffer row y between x0 and x1 as words: on a grid of 8 pixels from
// the origin where that takes no more words than starting each word at its first painted
// pixel (the fewest a row can take). On the grid, the words of letters set side by side (8
// pixels apart at every magnification) cover the same bytes or none of them, so a word read
// back after its neighbour wrote it is forwarded from the pending store whole instead of
// waiting for it to reach the cache. False when a second colour shows.
bool Stamp::CollectRow(int y, int x0, int x1, int ox, int oy, int* colour) {
  const auto& row = machine::machine.fb.pixels[y];
  for (int x = x0; x <= x1; ++x) {
    if (row[x] == kUnpainted) continue;
    if (*colour >= 0 && row[x] != *colour) return false;
    *colour = row[x];
  }
  const int dy = y - oy;
  // Bit i of the eight pixels from gx that are painted.
  auto bits_at = [&](int gx) {
    unsigned bits = 0;
    for (int i = 0; i < 8; ++i)
      if (gx + i >= x0 && gx + i <= x1 && row[gx + i] != kUnpainted) bits |= 1u << i;
    return bits;
  };
  auto collect = [&](bool grid, std::vector<Word>* out) {
    // The first grid column at or left of x0, in the buffer (dx may be negative).
    int gx = grid ? ((x0 - ox) & ~7) + ox : x0;
    while (gx <= x1) {
      if (!grid && row[gx] == kUnpainted) {
        ++gx;
        continue;
      }
      if (const unsigned bits = bits_at(gx)) {
        const int dx = gx - ox;
        const uint64_t mask = ByteMask(bits);
        out->push_back({dy * kRow + dx, static_cast<int16_t>(dx), static_cast<int16_t>(dy), ~mask,
                        mask & (stamp_detail::kEveryByte * static_cast<uint8_t>(*colour))});
      }
      gx += 8;
    }
  };
  std::vector<Word> grid, free;
  collect(true, &grid);
  collect(false, &free);
  for (const Word& w : grid.size() <= free.size() ? grid : free) {
    words_.push_back(w);
    word_x0_ = std::min(word_x0_, int{w.dx});
    word_x1_ = std::max(word_x1_, w.dx + 7);
  }
  for (int x = x0; x <= x1; ++x) {
    if (row[x] == kUnpainted) continue;
    uint32_t painted = 0;
    for (int i = 0; i < 32 && x + i <= x1; ++i)
      if (row[x + i] != kUnpainted) painted |= 1u << i;
    spans_.push_back({dy * kRow + (x - ox), painted});
    x += 31;
  }
  return true;
}

void Stamp::ApplyStyle() const { SetStyle(machine::machine.gfx, *after_); }

// Partly outside the clip: the words wholly inside it are blended, the others' pixels are cut
// one by one, as the drawing's own clipped paths do.
void Stamp::PutClipped(int64_t ax, int64_t ay) const {
  const raster::ClipRect clip = raster::CurrentClip();
  auto& fb = machine::machine.fb;
  raster::Pen pen(clip, colour_);
  for (const Word& w : words_) {
    const unsigned bits = PaintedBits(~w.keep);
    const int64_t x = ax + w.dx, y = ay + w.dy;
    if (clip.Contains(x, y) && clip.Contains(x + 7, y)) {
      uint8_t* p = &fb.pixels[y][x];
      uint64_t v;
      std::memcpy(&v, p, 8);
      v = (v & w.keep) | w.paint;
      std::memcpy(p, &v, 8);
      // The pen keeps the box: the word's first and last painted pixels are painted again.
      pen.Plot(x + std::countr_zero(bits), y);
      pen.Plot(x + 31 - std::countl_zero(bits), y);
      continue;
    }
    for (int i = 0; i < 8; ++i)
      if (bits & (1u << i)) pen.Plot(x + i, y);
  }
}

}  // namespace bgi
