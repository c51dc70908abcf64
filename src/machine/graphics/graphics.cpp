// The graphics surface: modes, result codes, viewport, colours and palette, styles and bars,
// over machine::machine.fb and .gfx. Lines and arcs live in graphics_lines.cpp, text in
// graphics_text.cpp.
#include "machine/graphics/graphics.h"

#include <algorithm>
#include <cstring>

#include "machine/fonts.h"
#include "machine/graphics/graphics_raster.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace bgi {

namespace {

machine::Machine& M() { return machine::machine; }
machine::GraphicsState& G() { return machine::machine.gfx; }

void Fail(int code) { G().result = code; }

// Everything presented changes with a palette entry, so the whole screen counts as changed.
void PaletteChanged() {
  M().fb.dirty.All();
  ++M().fb.serial;
}

}  // namespace

namespace raster {

void FillRect(int64_t l, int64_t t, int64_t r, int64_t b, uint8_t colour, const ClipRect& clip) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  l = std::max<int64_t>(l, clip.x0);
  t = std::max<int64_t>(t, clip.y0);
  r = std::min<int64_t>(r, clip.x1);
  b = std::min<int64_t>(b, clip.y1);
  if (l > r || t > b) return;
  auto& fb = M().fb;
  const size_t width = static_cast<size_t>(r - l + 1);
  for (int64_t y = t; y <= b; ++y) std::memset(&fb.pixels[y][l], colour & 15, width);
  fb.dirty.Add(static_cast<int>(l), static_cast<int>(t));
  fb.dirty.Add(static_cast<int>(r), static_cast<int>(b));
  ++fb.serial;
}

}  // namespace raster

void detectgraph(int* driver, int* mode) {
  if (machine::CurrentHost().HasDisplay()) {
    if (driver) *driver = VGA;
    if (mode) *mode = VGAHI;
    return;
  }
  if (driver) *driver = grNotDetected;
  Fail(grNotDetected);
}

void initgraph(int* driver, int* mode, const char* /*path: the driver is built in*/) {
  int d = driver ? *driver : DETECT;
  int m = mode ? *mode : VGAHI;
  if (d == DETECT) {
    detectgraph(&d, &m);
    if (d < 0) {
      if (driver) *driver = d;
      return;
    }
    // The caller learns what was detected, as from detectgraph.
    if (driver) *driver = d;
    if (mode) *mode = m;
  }
  int code = grOk;
  if (d != VGA) code = grInvalidDriver;
  else if (!machine::CurrentHost().HasDisplay()) code = grNotDetected;
  else if (m != VGAHI) code = grInvalidMode;  // only the 640x480 mode is served
  if (code != grOk) {
    if (driver) *driver = code;
    Fail(code);
    return;
  }
  auto& fb = M().fb;
  std::memset(fb.pixels, 0, sizeof fb.pixels);
  fb.palette = machine::kDefaultPalette;
  PaletteChanged();
  G() = machine::GraphicsState{};
  G().initialised = true;
  G().mode = VGAHI;
  M().mode = machine::DisplayMode::Graphics;
}

int getgraphmode() { return M().mode == machine::DisplayMode::Graphics ? G().mode : -1; }

int graphresult() {
  int code = G().result;
  G().result = grOk;
  return code;
}

void restorecrtmode() {
  if (M().mode != machine::DisplayMode::Graphics) return;
  M().mode = machine::DisplayMode::Text;
  auto& text = M().text;
  for (auto& row : text.cells)
    for (auto& cell : row) cell = machine::Cell{' ', 7};
  // A mode set reloads the adapter's own character generator.
  std::memcpy(text.font, machine::kFont8x16, sizeof text.font);
  text.font_ready = true;
  ++text.serial;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right >= machine::kScreenWidth || bottom >= machine::kScreenHeight ||
      left > right || top > bottom) {
    Fail(grError);
    return;
  }
  auto& s = G();
  s.vp_left = left;
  s.vp_top = top;
  s.vp_right = right;
  s.vp_bottom = bottom;
  s.vp_clip = clip;
  s.cp_x = s.cp_y = 0;
}

void clearviewport() {
  auto& s = G();
  // The viewport itself is cleared whether or not it clips.
  raster::FillRect(s.vp_left, s.vp_top, s.vp_right, s.vp_bottom, 0, raster::ScreenClip());
  s.cp_x = s.cp_y = 0;
}

void getviewsettings(viewporttype* vp) {
  if (!vp) return;
  const auto& s = G();
  *vp = {s.vp_left, s.vp_top, s.vp_right, s.vp_bottom, s.vp_clip};
}

void setcolor(int color) { G().color = color & 15; }

void setbkcolor(int color) {
  if (color < 0 || color > 15) {
    Fail(grError);
    return;
  }
  auto& pal = M().fb.palette;
  // Entry 0 is the background; it takes the hardware value that colour `color` has now.
  pal.colors[0] = color == 0 ? 0 : pal.colors[color];
  G().bkcolor = color;
  PaletteChanged();
}

void setpalette(int colornum, int color) {
  if (colornum < 0 || colornum >= M().fb.palette.size || colornum > 15) {
    Fail(grError);
    return;
  }
  M().fb.palette.colors[colornum] = static_cast<uint8_t>(color & 63);
  PaletteChanged();
}

void getpalette(palettetype* palette) {
  if (palette) *palette = M().fb.palette;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
  if (style < SOLID_LINE || style > USERBIT_LINE ||
      (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    Fail(grError);
    return;
  }
  auto& s = G();
  s.line_style = style;
  s.line_pattern = pattern & 0xFFFF;
  s.thickness = thickness;
}

void setfillstyle(int pattern, int color) {
  // Only the two plain fills are served; the hatched patterns are never asked for.
  if (pattern != EMPTY_FILL && pattern != SOLID_FILL) {
    Fail(grError);
    return;
  }
  G().fill_pattern = pattern;
  G().fill_color = color & 15;
}

void bar(int left, int top, int right, int bottom) {
  const auto& s = G();
  // EMPTY_FILL paints with the background, which is pixel value 0 on this adapter.
  uint8_t colour = s.fill_pattern == EMPTY_FILL ? 0 : static_cast<uint8_t>(s.fill_color);
  raster::FillRect(int64_t{left} + s.vp_left, int64_t{top} + s.vp_top, int64_t{right} + s.vp_left,
                   int64_t{bottom} + s.vp_top, colour, raster::CurrentClip());
}

int getpixel(int x, int y) { return M().fb.Get(x, y); }

}  // namespace bgi
