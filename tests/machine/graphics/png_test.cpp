// Screenshots: indexed 4-bit PNG files of the surface as seen through the live palette.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/png_file.h"
#include "hosts/picture/screen_png.h"
#include "surface.h"

namespace graphics_test {
namespace {

std::string TempPath(const char* name) {
  return std::string(KOVANE_BINARY_DIR) + "/graphics_test_" + name;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Surface, ScreenshotReadsBackAsTheSurfaceThroughTheLivePalette) {
  bgi::setcolor(5);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  bgi::line(0, 0, 639, 479);
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(600, 0, 639, 20);
  bgi::arc(320, 240, 0, 360, 50);
  bgi::setpalette(5, 33);  // drawn pixels of colour 5 now show another colour
  bgi::setbkcolor(1);
  const std::string path = TempPath("shot.png");
  std::string error;
  ASSERT_TRUE(hosts::picture::WriteGraphicsPng(path, machine::machine.fb, &error)) << error;

  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(formats::ReadIndexedPng(path, &w, &h, &indices, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  ASSERT_EQ(indices.size(), 640u * 480u);
  EXPECT_EQ(0, std::memcmp(indices.data(), machine::machine.fb.pixels, indices.size()));
  EXPECT_EQ(rgb[5], 0x5500AAu);  // 33: red one third, blue two thirds
  EXPECT_EQ(rgb[0], 0x0000AAu);  // the background took colour 1's value
  EXPECT_EQ(rgb[14], 0xFFFF55u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rgb[i], machine::HardwareRgb(machine::machine.fb.palette.colors[i])) << i;

  // Bit depth 4, colour type 3 (palette), a PLTE of exactly 16 entries.
  const std::string bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 45u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 4);
  EXPECT_EQ(bytes[25], 3);
  EXPECT_EQ(bytes.substr(37, 4), "PLTE");
  EXPECT_EQ(static_cast<unsigned char>(bytes[36]), 48u);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace graphics_test
