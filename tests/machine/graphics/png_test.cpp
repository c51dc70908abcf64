// Screenshots: indexed 4-bit PNG files of the surface as seen through the live palette.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hosts/picture/png.h"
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
  ASSERT_TRUE(platform::WriteGraphicsPng(path, platform::machine.fb, &error)) << error;

  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(platform::ReadIndexedPng(path, &w, &h, &indices, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  ASSERT_EQ(indices.size(), 640u * 480u);
  EXPECT_EQ(0, std::memcmp(indices.data(), platform::machine.fb.pixels, indices.size()));
  EXPECT_EQ(rgb[5], 0x5500AAu);  // 33: red one third, blue two thirds
  EXPECT_EQ(rgb[0], 0x0000AAu);  // the background took colour 1's value
  EXPECT_EQ(rgb[14], 0xFFFF55u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rgb[i], platform::HardwareRgb(platform::machine.fb.palette.colors[i])) << i;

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

TEST(Png, ReadingSomethingElseFailsAndWritingNowhereSaysWhy) {
  const std::string path = TempPath("not.png");
  { std::ofstream(path) << "hello, not a picture\n"; }
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  EXPECT_FALSE(platform::ReadIndexedPng(path, &w, &h, &indices, rgb));
  EXPECT_FALSE(platform::ReadIndexedPng(TempPath("missing.png"), &w, &h, &indices, rgb));
  std::remove(path.c_str());

  const uint8_t pixels[4] = {0, 1, 2, 3};
  const uint32_t colours[16] = {};
  std::string error;
  EXPECT_FALSE(platform::WriteIndexedPng("/nonexistent-dir/x.png", 2, 2, pixels, colours, &error));
  // The reason alone: the caller names the path once, in its own message.
  EXPECT_EQ(error, std::strerror(ENOENT));
}

TEST(Png, SmallIndexedPictureOfOddWidthRoundTrips) {
  const uint8_t pixels[3 * 2] = {1, 15, 7, 0, 9, 3};
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x010203u * i;
  const std::string path = TempPath("odd.png");
  ASSERT_TRUE(platform::WriteIndexedPng(path, 3, 2, pixels, colours));
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(platform::ReadIndexedPng(path, &w, &h, &indices, rgb));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(indices, std::string(reinterpret_cast<const char*>(pixels), 6));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], colours[i]);
  std::remove(path.c_str());
}

// Colour indices with stray high bits, which the file must drop, in a mix of runs and noise.
std::vector<uint8_t> Picture(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < p.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    p[i] =
        (i / 37) % 3 == 0 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>((i / 37) & 15);
  }
  return p;
}

std::string Decoded(const std::vector<uint8_t>& file, int* w, int* h) {
  const std::string path = TempPath("decoded.png");
  {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  std::string indices;
  uint32_t rgb[16];
  if (!platform::ReadIndexedPng(path, w, h, &indices, rgb)) indices = "unreadable";
  std::remove(path.c_str());
  return indices;
}

std::string Masked(const std::vector<uint8_t>& p) {
  std::string s(p.size(), '\0');
  for (size_t i = 0; i < p.size(); ++i) s[i] = static_cast<char>(p[i] & 15);
  return s;
}

// Widths around the packing's eight-pixel steps, and every deflate setting that may be chosen.
TEST(Png, EncodedPicturesDecodeToTheirIndicesAtEveryWidthAndSetting) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x111111u * i;
  const platform::PngDeflate settings[] = {platform::kPngDeflate, {1, 0}, {6, 0}, {9, 3}, {0, 0}};
  for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 641}) {
    for (const platform::PngDeflate& how : settings) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", level " << how.level);
      const std::vector<uint8_t> p = Picture(width, 5, static_cast<uint32_t>(width));
      std::vector<uint8_t> file;
      ASSERT_TRUE(platform::EncodeIndexedPng(width, 5, p.data(), colours, &file, how));
      int w = 0, h = 0;
      EXPECT_EQ(Decoded(file, &w, &h), Masked(p));
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, 5);
    }
  }
  std::vector<uint8_t> file;
  const uint8_t one = 0;
  EXPECT_FALSE(platform::EncodeIndexedPng(0, 1, &one, colours, &file));
  EXPECT_FALSE(platform::EncodeIndexedPng(1, 1, nullptr, colours, &file));
}

// Each thread keeps its deflate state from one picture to the next: a picture encodes to the
// same bytes whatever came before it, on that thread or beside it on others.
TEST(Png, KeptEncoderStateLeavesNoTraceInTheNextPicture) {
  uint32_t colours[16] = {};
  const std::vector<uint8_t> a = Picture(640, 480, 1), b = Picture(640, 480, 2);
  std::vector<uint8_t> first_a, first_b;
  ASSERT_TRUE(platform::EncodeIndexedPng(640, 480, a.data(), colours, &first_a));
  ASSERT_TRUE(platform::EncodeIndexedPng(640, 480, b.data(), colours, &first_b));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> file;
      for (int i = 0; i < 6; ++i) {
        const bool is_a = (i + t) % 2 == 0;
        if (!platform::EncodeIndexedPng(640, 480, (is_a ? a : b).data(), colours, &file) ||
            file != (is_a ? first_a : first_b))
          ++mismatches[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  int w = 0, h = 0;
  EXPECT_EQ(Decoded(first_a, &w, &h), Masked(a));
}

}  // namespace
}  // namespace graphics_test
