// Text on the graphics surface: the 8x8 bitmap font at integer sizes and the two stroked
// fonts, with justification, clipped pixel by pixel.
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
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/graphics_raster.h"
#include "platform/machine.h"
#include "platform/stroked_font.h"

namespace bgi {

namespace {

struct StrokedFace {
  const fonts::StrokedFont* font;
  double unit;  // pixels per font unit at the native size
};
constexpr double kTriplexUnit = 1.2;
constexpr double kSansSerifUnit = 1.0;
// Magnification of the stroked fonts for charsize 1..10; size 4 is the native size.
constexpr double kStrokedSizes[10] = {0.55, 0.65, 0.75, 1.0, 1.3, 1.65, 2.0, 2.5, 3.0, 4.0};
constexpr int kMaxCharSize = 10;
// Far beyond any screen; keeps double-to-integer conversions defined for absurd scales.
constexpr double kCoordLimit = 1e12;

platform::GraphicsState& G() { return platform::machine.gfx; }

StrokedFace FaceOf(int font) {
  if (font == TRIPLEX_FONT) return {&fonts::kTriplexFont, kTriplexUnit};
  if (font == SANS_SERIF_FONT) return {&fonts::kSansSerifFont, kSansSerifUnit};
  return {nullptr, 0};
}

const fonts::StrokedFont* StrokedFontOf(int font) { return FaceOf(font).font; }

struct Scale { double x, y; };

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

const fonts::StrokedGlyph* GlyphOf(const fonts::StrokedFont& f, unsigned char c) {
  if (c < fonts::kStrokedFirst || c >= fonts::kStrokedFirst + fonts::kStrokedCount) return nullptr;
  return &f.glyphs[c - fonts::kStrokedFirst];
}

int64_t ToPixel(double v) {
  return static_cast<int64_t>(std::floor(std::clamp(v, -kCoordLimit, kCoordLimit) + 0.5));
}

int ToInt(double v) { return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9)); }

int BitmapSize() { return std::clamp(G().char_size, 1, kMaxCharSize); }

int64_t TextWidth64(const char* text) {
  if (!text) return 0;
  const fonts::StrokedFont* f = StrokedFontOf(G().font);
  if (!f) return int64_t{8} * BitmapSize() * static_cast<int64_t>(std::strlen(text));
  int64_t units = 0;
  for (const char* p = text; *p; ++p)
    if (const auto* g = GlyphOf(*f, static_cast<unsigned char>(*p))) units += g->width;
  return ToPixel(static_cast<double>(units) * StrokedScale().x);
}

void OutBitmap(int64_t x, int64_t y, const char* text, uint8_t colour, const raster::ClipRect& clip) {
  const int n = BitmapSize();
  if (y > clip.y1 || y + 8 * n <= clip.y0) return;
  for (const char* p = text; *p; ++p, x += 8 * n) {
    if (x > clip.x1) break;                 // every later character lies further right
    if (x + 8 * n <= clip.x0) continue;
    const uint8_t* rows = fonts::kFont8x8[static_cast<unsigned char>(*p)];
    for (int row = 0; row < 8; ++row) {
      const unsigned bits = rows[row];
      const int64_t top = y + int64_t{row} * n;
      // Each run of set bits is one block n rows high.
      for (int col = 0; col < 8;) {
        if (!(bits & (0x80u >> col))) { ++col; continue; }
        int end = col;
        while (end + 1 < 8 && (bits & (0x80u >> (end + 1)))) ++end;
        raster::FillRect(x + int64_t{col} * n, top, x + int64_t{end + 1} * n - 1, top + n - 1, colour, clip);
        col = end + 1;
      }
    }
  }
}

void OutStroked(const fonts::StrokedFont& f, int64_t x, int64_t baseline, const char* text,
                uint8_t colour, const raster::ClipRect& clip) {
  const Scale sc = StrokedScale();
  int64_t pen_units = 0;  // advance so far, in font units: no rounding drift along a line
  for (const char* p = text; *p; ++p) {
    const auto* g = GlyphOf(f, static_cast<unsigned char>(*p));
    if (!g) continue;
    int64_t last_x = 0, last_y = 0;
    for (int i = 0; i < g->count; ++i) {
      const fonts::StrokeOp& op = f.ops[g->first + i];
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
  const fonts::StrokedFont* f = StrokedFontOf(G().font);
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
  const int64_t width = TextWidth64(text);
  const int64_t height = textheight(text);
  int64_t ax = int64_t{x} + s.vp_left;
  if (s.horiz == CENTER_TEXT) ax -= width / 2;
  else if (s.horiz == RIGHT_TEXT) ax -= width;
  const int64_t ay = int64_t{y} + s.vp_top;
  const raster::ClipRect clip = raster::CurrentClip();
  if (const fonts::StrokedFont* f = StrokedFontOf(s.font)) {
    // The baseline sits on y for bottom, textheight below y for top.
    const int64_t drop = s.vert == BOTTOM_TEXT ? 0 : s.vert == TOP_TEXT ? height : height / 2;
    OutStroked(*f, ax, ay + drop, text, colour, clip);
    return;
  }
  const int64_t lift = s.vert == TOP_TEXT ? 0 : s.vert == BOTTOM_TEXT ? height : height / 2;
  OutBitmap(ax, ay - lift, text, colour, clip);
}

}  // namespace bgi
