// Text on the graphics surface: the 8x8 bitmap font at integer sizes and the two stroked
// fonts, with justification, clipped pixel by pixel. Bitmap glyphs are blended into the buffer
// row by row, clipped once per glyph, and the change is recorded once per call.
//
// Stroked fonts: one font unit is a font's `unit` in pixels at the native size (charsize 4, or a
// user scale of 1/1). The Hershey capitals are 21 units high. Triplex takes 1.2 px a unit, so
// its capitals stand 25 px high natively and the title ("KOVANE" at 3/1 wide, 4/1 high) has
// capitals 100 px high and is 464 px wide. Sans-serif takes 1 px a unit, so that a credit line
// at 1/1 wide (about 17 px a letter) holds some 36 characters in the screen's width. Pen
// positions are rounded to the nearest pixel (not truncated), which keeps the strokes of a
// glyph symmetric. Only the printable ASCII characters have stroked glyphs; other bytes draw
// nothing and take no room.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "machine/fonts.h"
#include "machine/graphics/graphics.h"
#include "machine/graphics/graphics_raster.h"
#include "machine/machine.h"
#include "machine/graphics/stroked_font.h"

namespace bgi {

namespace {

struct StrokedFace {
  const machine::StrokedFont* font;
  double unit;  // pixels per font unit at the native size
};
constexpr double kTriplexUnit = 1.2;
constexpr double kSansSerifUnit = 1.0;
// Magnification of the stroked fonts for charsize 1..10; size 4 is the native size.
constexpr double kStrokedSizes[10] = {0.55, 0.65, 0.75, 1.0, 1.3, 1.65, 2.0, 2.5, 3.0, 4.0};
constexpr int kMaxCharSize = 10;
// Far beyond any screen; keeps double-to-integer conversions defined for absurd scales.
constexpr double kCoordLimit = 1e12;

machine::GraphicsState& G() { return machine::machine.gfx; }

StrokedFace FaceOf(int font) {
  if (font == TRIPLEX_FONT) return {&machine::kTriplexFont, kTriplexUnit};
  if (font == SANS_SERIF_FONT) return {&machine::kSansSerifFont, kSansSerifUnit};
  return {nullptr, 0};
}

const machine::StrokedFont* StrokedFontOf(int font) { return FaceOf(font).font; }

struct Scale {
  double x, y;
};

// Pixels per font unit of the current stroked style.
Scale StrokedScale() {
  const auto& s = G();
  const double unit = FaceOf(s.font).unit;
  if (s.char_size == USER_CHAR_SIZE) {
    return {unit * s.mult_x / s.div_x, unit * s.mult_y / s.div_y};
  }
  double m = unit * kStrokedSizes[std::clamp(s.char_size, 1, kMaxCharSize) - 1];
  return {m, m};
}

const machine::StrokedGlyph* GlyphOf(const machine::StrokedFont& f, unsigned char c) {
  if (c < machine::kStrokedFirst || c >= machine::kStrokedFirst + machine::kStrokedCount)
    return nullptr;
  return &f.glyphs[c - machine::kStrokedFirst];
}

// floor(v + 0.5) for v cut to the limit, in integers: the truncation less one below zero.
int64_t ToPixel(double v) {
  const double x = std::clamp(v, -kCoordLimit, kCoordLimit) + 0.5;
  const auto t = static_cast<int64_t>(x);
  return static_cast<double>(t) > x ? t - 1 : t;
}

int ToInt(double v) { return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9)); }

int BitmapSize() { return std::clamp(G().char_size, 1, kMaxCharSize); }

int64_t TextWidth64(const char* text) {
  if (!text) return 0;
  const machine::StrokedFont* f = StrokedFontOf(G().font);
  if (!f) return int64_t{8} * BitmapSize() * static_cast<int64_t>(std::strlen(text));
  int64_t units = 0;
  for (const char* p = text; *p; ++p)
    if (const auto* g = GlyphOf(*f, static_cast<unsigned char>(*p))) units += g->width;
  return ToPixel(static_cast<double>(units) * StrokedScale().x);
}

// Tight box of a bitmap glyph's set bits; col1 < col0 when the glyph has none (a blank), so
// that a glyph marks as changed only the part of its cell it can paint.
struct GlyphBox {
  int8_t col0, col1, row0, row1;
};

std::array<GlyphBox, 256> MakeGlyphBoxes() {
  std::array<GlyphBox, 256> boxes{};
  for (int c = 0; c < 256; ++c) {
    GlyphBox b{8, -1, 8, -1};
    for (int row = 0; row < 8; ++row) {
      const unsigned bits = machine::kFont8x8[c][row];
      if (!bits) continue;
      b.row0 = static_cast<int8_t>(std::min<int>(b.row0, row));
      b.row1 = static_cast<int8_t>(row);
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80u >> col))) continue;
        b.col0 = static_cast<int8_t>(std::min<int>(b.col0, col));
        b.col1 = static_cast<int8_t>(std::max<int>(b.col1, col));
      }
    }
    boxes[c] = b;
  }
  return boxes;
}

// Built at start-up from the font, which is constant-initialised and so ready before it.
const std::array<GlyphBox, 256> kGlyphBoxes = MakeGlyphBoxes();

const GlyphBox& BoxOf(unsigned char c) { return kGlyphBoxes[c]; }

// Byte masks of the eight pixels of a font row: byte i is 0xFF when bit 0x80 >> i is set.
// Kept as bytes and loaded with memcpy, so the masks match the buffer's byte order anywhere.
constexpr std::array<std::array<uint8_t, 8>, 256> MakeRowMasks() {
  std::array<std::array<uint8_t, 8>, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned i = 0; i < 8; ++i) masks[bits][i] = (bits & (0x80u >> i)) ? 0xFF : 0;
  return masks;
}
constexpr auto kRowMasks = MakeRowMasks();

// What a call of OutBitmap painted: the union of its glyphs' clipped boxes.
// Only clipped boxes go in, so every coordinate lies on the screen.
struct Painted {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  void Add(int l, int t, int r, int b) {
    x0 = std::min(x0, l);
    y0 = std::min(y0, t);
    x1 = std::max(x1, r);
    y1 = std::max(y1, b);
  }
  bool Empty() const { return x1 < x0; }
};

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// The blend of `width` bytes at p: the colour wherever the mask's byte is 0xFF.
template <typename Word>
void BlendWord(uint8_t* p, const uint8_t* mask, uint64_t fill) {
  Word m, v;
  std::memcpy(&m, mask, sizeof m);
  if (!m) return;
  std::memcpy(&v, p, sizeof v);
  v = static_cast<Word>((v & ~m) | (static_cast<Word>(fill) & m));
  std::memcpy(p, &v, sizeof v);
}

// p[i] = colour wherever mask[i] is 0xFF, for i < len; eight bytes at a time, and the rest in
// one step of each smaller width (a glyph row at size 2 is 16 bytes, mostly cut to its box).
void BlendSpan(uint8_t* p, const uint8_t* mask, int64_t len, uint64_t fill) {
  int64_t i = 0;
  for (; i + 8 <= len; i += 8) BlendWord<uint64_t>(p + i, mask + i, fill);
  if (i + 4 <= len) {
    BlendWord<uint32_t>(p + i, mask + i, fill);
    i += 4;
  }
  if (i + 2 <= len) {
    BlendWord<uint16_t>(p + i, mask + i, fill);
    i += 2;
  }
  if (i < len) BlendWord<uint8_t>(p + i, mask + i, fill);
}

// One glyph at size 1 whose eight columns all lie inside the clip: each row is one 8-byte
// blend of the colour into the row's set bits. Rows [r0, r1] are the visible ones.
void BlendGlyph1(const uint8_t* rows, int x, int y, int r0, int r1, uint8_t colour) {
  auto& pixels = machine::machine.fb.pixels;
  const uint64_t fill = kEveryByte * colour;
  // No test for empty rows: their blend rewrites the same bytes, which costs less than a
  // branch that the mix of letters keeps mispredicting.
  for (int row = r0; row <= r1; ++row) {
    uint64_t mask, old;
    std::memcpy(&mask, kRowMasks[rows[row]].data(), 8);
    uint8_t* p = &pixels[y + row][x];
    std::memcpy(&old, p, 8);
    old = (old & ~mask) | (fill & mask);
    std::memcpy(p, &old, 8);
  }
}

// Any size, any clipping: screen columns [vx0, vx1] and rows [vy0, vy1] are the part of the
// glyph's cell inside the clip. Each font row's pixel mask is spread n-fold once and blended
// into its n screen rows.
void BlendGlyph(const uint8_t* rows, int64_t x, int64_t y, int n, int64_t vx0, int64_t vx1,
                int64_t vy0, int64_t vy1, uint8_t colour) {
  auto& pixels = machine::machine.fb.pixels;
  const uint64_t fill = kEveryByte * colour;
  uint8_t spread[8 * kMaxCharSize + 8];
  const int64_t c0 = vx0 - x, c1 = vx1 - x;  // visible columns of the cell
  for (int row = 0; row < 8; ++row) {
    const int64_t top = std::max<int64_t>(y + int64_t{row} * n, vy0);
    const int64_t bottom = std::min<int64_t>(y + int64_t{row} * n + n - 1, vy1);
    if (!rows[row] || top > bottom) continue;
    // Up to size 8, each column is one 8-byte store that the next column's overwrites in part
    // (the buffer has room for the last one's overhang): for the few bytes of a column a call
    // of memset cost more than the blend itself.
    const auto& mask = kRowMasks[rows[row]];
    for (int col = 0; col < 8; ++col) {
      if (n <= 8) {
        const uint64_t bytes = mask[col] ? ~uint64_t{0} : 0;
        std::memcpy(spread + col * n, &bytes, sizeof bytes);
      } else {
        std::memset(spread + col * n, mask[col], static_cast<size_t>(n));
      }
    }
    for (int64_t sy = top; sy <= bottom; ++sy)
      BlendSpan(&pixels[sy][vx0], spread + c0, c1 - c0 + 1, fill);
  }
}

void OutBitmap(int64_t x, int64_t y, const char* text, uint8_t colour,
               const raster::ClipRect& clip) {
  const int n = BitmapSize();
  const int64_t cell = 8 * n;
  if (y > clip.y1 || y + cell <= clip.y0) return;
  colour &= 15;
  // Visible rows of the line, the same for every glyph.
  const int64_t vy0 = std::max<int64_t>(y, clip.y0), vy1 = std::min<int64_t>(y + cell - 1, clip.y1);
  // A line of text at size 1 wholly inside the clip's rows (every letter of a page): each
  // glyph whose columns are inside too is blended without further clipping.
  const bool rows_inside = n == 1 && y >= clip.y0 && y + 7 <= clip.y1;
  Painted painted;
  for (const char* p = text; *p; ++p, x += cell) {
    if (x > clip.x1) break;  // every later character lies further right
    if (x + cell <= clip.x0) continue;
    const unsigned char c = static_cast<unsigned char>(*p);
    const GlyphBox& box = BoxOf(c);
    if (box.col1 < box.col0) continue;
    if (rows_inside && x >= clip.x0 && x + 7 <= clip.x1) {
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      BlendGlyph1(machine::kFont8x8[c], ix, iy, box.row0, box.row1, colour);
      painted.Add(ix + box.col0, iy + box.row0, ix + box.col1, iy + box.row1);
      continue;
    }
    // The glyph's own box, cut to the clip: nothing outside it can change.
    const int64_t bx0 = std::max<int64_t>(x + int64_t{box.col0} * n, clip.x0);
    const int64_t bx1 = std::min<int64_t>(x + int64_t{box.col1 + 1} * n - 1, clip.x1);
    const int64_t by0 = std::max<int64_t>(y + int64_t{box.row0} * n, vy0);
    const int64_t by1 = std::min<int64_t>(y + int64_t{box.row1 + 1} * n - 1, vy1);
    if (bx0 > bx1 || by0 > by1) continue;
    const uint8_t* rows = machine::kFont8x8[c];
    if (n == 1 && x >= clip.x0 && x + 7 <= clip.x1) {
      BlendGlyph1(rows, static_cast<int>(x), static_cast<int>(y), static_cast<int>(by0 - y),
                  static_cast<int>(by1 - y), colour);
    } else {
      BlendGlyph(rows, x, y, n, bx0, bx1, by0, by1, colour);
    }
    painted.Add(static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1),
                static_cast<int>(by1));
  }
  if (painted.Empty()) return;
  machine::machine.fb.Changed(painted.x0, painted.y0, painted.x1, painted.y1);
}

void OutStroked(const machine::StrokedFont& f, int64_t x, int64_t baseline, const char* text,
                uint8_t colour, const raster::ClipRect& clip) {
  const Scale sc = StrokedScale();
  int64_t pen_units = 0;  // advance so far, in font units: no rounding drift along a line
  for (const char* p = text; *p; ++p) {
    const auto* g = GlyphOf(f, static_cast<unsigned char>(*p));
    if (!g) continue;
    int64_t last_x = 0, last_y = 0;
    for (int i = 0; i < g->count; ++i) {
      const machine::StrokeOp& op = f.ops[g->first + i];
      const int64_t px = x + ToPixel(static_cast<double>(pen_units + op.x) * sc.x);
      const int64_t py = baseline - ToPixel(op.y * sc.y);
      if (op.draw) raster::Line(last_x, last_y, px, py, colour, NORM_WIDTH, 0xFFFF, clip);
      last_x = px;
      last_y = py;
    }
    pen_units += g->width;
  }
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
  if (font != DEFAULT_FONT && !StrokedFontOf(font)) {
    G().result = grFontNotFound;
    return;
  }
  // Only horizontal text is served: the system never writes upward.
  if (direction != HORIZ_DIR) {
    G().result = grError;
    return;
  }
  auto& s = G();
  s.font = font;
  s.direction = direction;
  // Sizes run 1..10 (0: the user scale of the stroked fonts); the bitmap font has no user scale.
  charsize = std::clamp(charsize, 0, kMaxCharSize);
  if (font == DEFAULT_FONT && charsize == USER_CHAR_SIZE) charsize = 1;
  s.char_size = charsize;
}

void setusercharsize(int multx, int divx, int multy, int divy) {
  if (multx < 0 || multy < 0 || divx <= 0 || divy <= 0) {  // a zero divisor would divide by zero
    G().result = grError;
    return;
  }
  auto& s = G();
  s.mult_x = multx;
  s.div_x = divx;
  s.mult_y = multy;
  s.div_y = divy;
}

void settextjustify(int horiz, int vert) {
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    G().result = grError;
    return;
  }
  G().horiz = horiz;
  G().vert = vert;
}

int textheight(const char* /*text: every glyph of a font shares one height*/) {
  const machine::StrokedFont* f = StrokedFontOf(G().font);
  if (!f) return 8 * BitmapSize();
  return ToInt((f->cap - f->descender) * StrokedScale().y);
}

int textwidth(const char* text) {
  return static_cast<int>(std::min<int64_t>(TextWidth64(text), INT32_MAX));
}

void outtextxy(int x, int y, const char* text) {
  if (!text || !*text) return;
  const auto& s = G();
  const uint8_t colour = static_cast<uint8_t>(s.color);
  const machine::StrokedFont* stroked = StrokedFontOf(s.font);
  const int64_t height = stroked ? textheight(text) : 8 * BitmapSize();
  int64_t ax = int64_t{x} + s.vp_left;
  // Left-justified text (all of a page's) never needs its width.
  if (s.horiz == CENTER_TEXT) ax -= TextWidth64(text) / 2;
  else if (s.horiz == RIGHT_TEXT) ax -= TextWidth64(text);
  const int64_t ay = int64_t{y} + s.vp_top;
  const raster::ClipRect clip = raster::CurrentClip();
  if (stroked) {
    // The baseline sits on y for bottom, textheight below y for top.
    const int64_t drop = s.vert == BOTTOM_TEXT ? 0 : s.vert == TOP_TEXT ? height : height / 2;
    OutStroked(*stroked, ax, ay + drop, text, colour, clip);
    return;
  }
  const int64_t lift = s.vert == TOP_TEXT ? 0 : s.vert == BOTTOM_TEXT ? height : height / 2;
  OutBitmap(ax, ay - lift, text, colour, clip);
}

}  // namespace bgi
