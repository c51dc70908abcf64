// The graphics picture: 640x480 colour numbers and the live 16-entry palette. Pixels are
// resolved through the palette only when presented, so a palette change shows at once
// everywhere (as the EGA/VGA attribute controller does).
#pragma once
#include <cstdint>

namespace machine {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Palette record: entry count and the 6-bit EGA hardware value of each colour number
// (bits 0-2 blue, green, red at two thirds; bits 3-5 the same at one third).
// A plain aggregate, so that a value-initialised one is all zero (the shared state's copy is
// zero until start-up takes the surface's palette).
struct Palette {
  uint8_t size;
  uint8_t colors[16];
};
// The standard EGA default palette, which initgraph puts in force.
constexpr Palette kDefaultPalette = {16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}};

// 0xRRGGBB of a hardware value: each channel 0xAA for its two-thirds bit plus 0x55 for its
// one-third bit.
constexpr uint32_t HardwareRgb(uint8_t v) {
  auto ch = [v](int hi, int lo) -> uint32_t {
    return ((v >> hi) & 1) * 0xAAu + ((v >> lo) & 1) * 0x55u;
  };
  return (ch(2, 5) << 16) | (ch(1, 4) << 8) | ch(0, 3);
}

struct DirtyRect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool Empty() const { return x1 < x0; }
  void Add(int x, int y) {
    if (Empty()) {
      x0 = x1 = x;
      y0 = y1 = y;
      return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  // The inclusive box [ax0, ax1] x [ay0, ay1], which must not be empty.
  void AddRect(int ax0, int ay0, int ax1, int ay1) {
    if (Empty()) {
      x0 = ax0;
      y0 = ay0;
      x1 = ax1;
      y1 = ay1;
      return;
    }
    if (ax0 < x0) x0 = ax0;
    if (ay0 < y0) y0 = ay0;
    if (ax1 > x1) x1 = ax1;
    if (ay1 > y1) y1 = ay1;
  }
  void All() {
    x0 = 0;
    y0 = 0;
    x1 = kScreenWidth - 1;
    y1 = kScreenHeight - 1;
  }
};

struct Framebuffer {
  uint8_t pixels[kScreenHeight][kScreenWidth] = {};  // colour numbers 0-15
  Palette palette = kDefaultPalette;
  DirtyRect dirty;      // what changed since the host last presented
  uint32_t serial = 0;  // bumped on every change (pixels or palette)

  // The one way pixels are written: bounds are checked here, so no caller can write outside.
  void Put(int x, int y, uint8_t colour) {
    if (static_cast<unsigned>(x) >= kScreenWidth || static_cast<unsigned>(y) >= kScreenHeight)
      return;
    pixels[y][x] = colour & 15;
    dirty.Add(x, y);
    ++serial;
  }
  // For writers that set pixels in bulk: they changed pixels inside the (non-empty) box.
  void Changed(int x0, int y0, int x1, int y1) {
    dirty.AddRect(x0, y0, x1, y1);
    ++serial;
  }
  uint8_t Get(int x, int y) const {
    if (static_cast<unsigned>(x) >= kScreenWidth || static_cast<unsigned>(y) >= kScreenHeight)
      return 0;
    return pixels[y][x];
  }
  uint32_t Rgb(int x, int y) const { return HardwareRgb(palette.colors[Get(x, y)]); }
};

}  // namespace machine
