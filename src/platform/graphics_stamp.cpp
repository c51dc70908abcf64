// Stamps are recorded on the live buffer: the reach is saved, filled with a value no colour
// has, drawn on and put back, so that the drawing runs through the very code it replaces.
#include "platform/graphics_stamp.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics_raster.h"
#include "platform/machine.h"

namespace bgi {

namespace {

constexpr uint8_t kUnpainted = 0x10;  // every writer masks colours to 0-15
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr int kRow = platform::kScreenWidth;

using stamp_detail::StyleBlock;

StampStyle StyleOf(const platform::GraphicsState& s) {
  StampStyle v;
  std::memcpy(v.words, reinterpret_cast<const unsigned char*>(&s) + StyleBlock::kOffset, sizeof v.words);
  for (size_t i = 0; i < StampStyle::kWords; ++i) v.words[i] &= StyleBlock::kMask.words[i];
  return v;
}

// Sets the style's fields of s to v, leaving the others.
void SetStyle(platform::GraphicsState& s, const StampStyle& v) {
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
  platform::GraphicsState ones;
  ones.bkcolor = ones.fill_pattern = ones.fill_color = 0;
  ones.color = ones.line_style = ones.thickness = ones.font = ones.direction = -1;
  ones.char_size = ones.mult_x = ones.div_x = ones.mult_y = ones.div_y = ones.horiz = ones.vert = -1;
  ones.line_pattern = ~0u;
  StampStyle m;
  std::memcpy(m.words, reinterpret_cast<const unsigned char*>(&ones) + StyleBlock::kOffset, sizeof m.words);
  return m;
}

}  // namespace

const StampStyle StyleBlock::kMask = MakeMask();

StampStyle CurrentStampStyle() { return StyleOf(platform::machine.gfx); }

void Stamp::Record(Draw draw, void* context, const StampReach& reach) {
  *this = Stamp{};
  const int w = reach.right - reach.left + 1, h = reach.bottom - reach.top + 1;
  if (w <= 0 || h <= 0 || w > kRow || h > platform::kScreenHeight) return;
  auto& m = platform::machine;
  const int ox = -reach.left, oy = -reach.top;  // the reach's top left corner at (0, 0)
  std::vector<uint8_t> saved(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(&saved[static_cast<size_t>(y) * w], &m.fb.pixels[y][0], static_cast<size_t>(w));
    std::memset(&m.fb.pixels[y][0], kUnpainted, static_cast<size_t>(w));
  }
  const platform::GraphicsState state = m.gfx;
  const platform::DirtyRect dirty = m.fb.dirty;
  const uint32_t serial = m.fb.serial;
  const platform::Palette palette = m.fb.palette;
  m.gfx.vp_left = m.gfx.vp_top = 0;
  m.gfx.vp_right = kRow - 1;
  m.gfx.vp_bottom = platform::kScreenHeight - 1;
  m.gfx.vp_clip = 1;
  m.fb.dirty = platform::DirtyRect{};
  draw(context, ox, oy);
  const platform::DirtyRect d = m.fb.dirty;
  bool ok = m.gfx.cp_x == state.cp_x && m.gfx.cp_y == state.cp_y && m.gfx.vp_left == 0 && m.gfx.vp_top == 0 &&
            m.gfx.vp_right == kRow - 1 && m.gfx.vp_bottom == platform::kScreenHeight - 1 &&
            m.gfx.vp_clip == 1 && std::memcmp(&palette, &m.fb.palette, sizeof palette) == 0;
  ok = ok && (d.Empty() || (d.x1 < w && d.y1 < h));
  after_ = StyleOf(m.gfx);
  // Only the style is replayed: a drawing that changed anything else cannot be stamped.
  platform::GraphicsState rest = m.gfx;
  SetStyle(rest, StyleOf(state));
  rest.vp_left = state.vp_left; rest.vp_top = state.vp_top;
  rest.vp_right = state.vp_right; rest.vp_bottom = state.vp_bottom; rest.vp_clip = state.vp_clip;
  ok = ok && rest == state;
  if (ok && !d.Empty()) {
    x0_ = d.x0 - ox; y0_ = d.y0 - oy; x1_ = d.x1 - ox; y1_ = d.y1 - oy;
    int colour = -1;
    for (int y = d.y0; y <= d.y1 && ok; ++y) ok = CollectRow(y, d.x0, d.x1, ox, oy, &colour);
    colour_ = static_cast<uint8_t>(colour < 0 ? 0 : colour);
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(&m.fb.pixels[y][0], &saved[static_cast<size_t>(y) * w], static_cast<size_t>(w));
  m.gfx = state;
  m.fb.dirty = dirty;
  m.fb.serial = serial;
  changes_state_ = !SameStyle(after_, StyleOf(state));
  usable_ = ok;
}

// The painted pixels of buffer row y between x0 and x1 as words, each starting at the first
// painted pixel it covers: the fewest words a row can take. False when a second colour shows.
bool Stamp::CollectRow(int y, int x0, int x1, int ox, int oy, int* colour) {
  const auto& row = platform::machine.fb.pixels[y];
  for (int x = x0; x <= x1; ++x) {
    if (row[x] == kUnpainted) continue;
    uint8_t bytes[8] = {};
    for (int i = 0; i < 8 && x + i <= x1; ++i) {
      const uint8_t v = row[x + i];
      if (v == kUnpainted) continue;
      if (*colour >= 0 && v != *colour) return false;
      *colour = v;
      bytes[i] = 0xFF;
    }
    const int dx = x - ox, dy = y - oy;
    uint64_t mask;
    std::memcpy(&mask, bytes, 8);
    words_.push_back({dy * kRow + dx, static_cast<int16_t>(dx), static_cast<int16_t>(dy), mask});
    word_x1_ = std::max(word_x1_, dx + 7);
    x += 7;
  }
  return true;
}

void Stamp::ApplyStyle() const { SetStyle(platform::machine.gfx, after_); }

// Partly outside the clip: the words wholly inside it are blended, the others' pixels are cut
// one by one, as the drawing's own clipped paths do.
void Stamp::PutClipped(int64_t ax, int64_t ay) const {
  const raster::ClipRect clip = raster::CurrentClip();
  auto& fb = platform::machine.fb;
  const uint64_t fill = 0x0101010101010101ull * colour_;
  raster::Pen pen(clip, colour_);
  for (const Word& w : words_) {
    const int64_t x = ax + w.dx, y = ay + w.dy;
    uint8_t bytes[8];
    std::memcpy(bytes, &w.mask, 8);
    if (clip.Contains(x, y) && clip.Contains(x + 7, y)) {
      uint8_t* p = &fb.pixels[y][x];
      uint64_t v;
      std::memcpy(&v, p, 8);
      v = (v & ~w.mask) | (fill & w.mask);
      std::memcpy(p, &v, 8);
      // The pen keeps the box: a word starts at a painted pixel, and its last painted one
      // closes it; both are painted again.
      int last = 7;
      while (!bytes[last]) --last;
      pen.Plot(x, y);
      pen.Plot(x + last, y);
      continue;
    }
    for (int i = 0; i < 8; ++i)
      if (bytes[i]) pen.Plot(x + i, y);
  }
}

}  // namespace bgi
