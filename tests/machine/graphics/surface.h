// Shared fixture of the graphics tests: a fresh machine in graphics mode, and pixel sets.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "system/state/state.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"

namespace graphics_test {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

// Every pixel of the screen that is not colour 0.
inline PixelSet SetPixels() {
  PixelSet s;
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      if (machine::machine.fb.pixels[y][x] != 0) s.insert({x, y});
  return s;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
};
inline Box BoundsOf(const PixelSet& s) {
  Box b;
  for (auto [x, y] : s) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  return b;
}

class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::g = sys::State{};
    machine::machine = machine::Machine{};
    int driver = bgi::VGA, mode = bgi::VGAHI;
    bgi::initgraph(&driver, &mode, "");
    ASSERT_EQ(driver, bgi::VGA);
    ASSERT_EQ(bgi::graphresult(), bgi::grOk);
  }
  void Clear() {
    bgi::setviewport(0, 0, 639, 479, 1);
    bgi::clearviewport();
  }
};

}  // namespace graphics_test
