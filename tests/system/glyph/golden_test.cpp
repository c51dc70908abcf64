// Full pages of Vietnamese letters compared with golden screenshots, exactly.
//
// A missing reference fails; a mismatch writes NAME-ACTUAL.png beside the reference. After a
// deliberate change of the picture, regenerate the references with
//   KOVANE_UPDATE_GOLDEN=1 ctest --test-dir BUILD -L golden     (or: make golden)
// and look at them before committing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "system/glyph/glyph.h"
#include "glyph_support.h"
#include "text/codepage.h"
#include "formats/png_file.h"
#include "hosts/picture/screen_png.h"

namespace sys {
namespace {

// Marks of every kind first, so that the few cells at magnification 8 show them all; then
// running text; then every marked byte of the code page.
const char32_t kPageText[] =
    U"Đẵng ổỜễỹ đẹp ậỷữẮ ửẬý Ỳ Ẻ "
    U"Nguyễn Thủy Hương, Lê Văn Tám: những ngày mưa gió ở Huế, ĐÀ NẴNG và Cần Thơ. ";

std::vector<uint8_t> PageBytes() {
  std::vector<uint8_t> bytes;
  for (const char32_t* p = kPageText; *p; ++p) {
    const int b = text::FromUnicode(*p);
    EXPECT_GE(b, 0) << "no code-page byte for U+" << std::hex << uint32_t(*p);
    if (b >= 0) bytes.push_back(static_cast<uint8_t>(b));
  }
  for (int b = 0x80; b <= 0xFE; ++b) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

// Fills every cell of the page from the text, the cursor moving only when a cell was taken.
void DrawPage(int16_t size) {
  testing_support::FreshScreen(size);
  const std::vector<uint8_t> bytes = PageBytes();
  size_t next = 0;
  for (g.LineNo = 1; g.LineNo <= g.TextLen; ++g.LineNo) {
    g.CharNo = 1;
    while (g.CharNo <= g.TextWidth) {
      GetCharPos();
      if (PutAccentedChar(bytes[next++ % bytes.size()])) ++g.CharNo;
    }
  }
}

struct Png {
  int width = 0, height = 0;
  std::string indices;
  uint32_t rgb[16] = {};
  bool operator==(const Png& o) const {
    return width == o.width && height == o.height && indices == o.indices &&
           std::memcmp(rgb, o.rgb, sizeof rgb) == 0;
  }
};

bool Load(const std::string& path, Png* png) {
  return formats::ReadIndexedPng(path, &png->width, &png->height, &png->indices, png->rgb);
}

void ExpectScreenMatchesGolden(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KOVANE_SOURCE_DIR) / "tests" / "system" / "glyph" / "expected";
  const fs::path reference = dir / (name + ".png");
  const char* update = std::getenv("KOVANE_UPDATE_GOLDEN");
  if (update && std::strcmp(update, "1") == 0) {
    fs::create_directories(dir);
    ASSERT_TRUE(hosts::picture::WriteGraphicsPng(reference.string(), machine::machine.fb));
    std::printf("golden: wrote %s\n", reference.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(reference))
      << "missing reference " << reference << "; create it with KOVANE_UPDATE_GOLDEN=1";
  const std::string shot = ::testing::TempDir() + name + ".png";
  ASSERT_TRUE(hosts::picture::WriteGraphicsPng(shot, machine::machine.fb));
  Png actual, expected;
  ASSERT_TRUE(Load(shot, &actual));
  ASSERT_TRUE(Load(reference.string(), &expected)) << "unreadable reference " << reference;
  if (actual == expected) {
    std::remove(shot.c_str());
    return;
  }
  const fs::path actual_path = dir / (name + "-ACTUAL.png");
  fs::copy_file(shot, actual_path, fs::copy_options::overwrite_existing);
  std::remove(shot.c_str());
  ADD_FAILURE() << "screen differs from " << reference << "; see " << actual_path;
}

TEST(GoldenPage, PageAtMagnificationOne) {
  DrawPage(1);
  ExpectScreenMatchesGolden("page-mag1");
}

TEST(GoldenPage, PageAtMagnificationTwo) {
  DrawPage(2);
  ExpectScreenMatchesGolden("page-mag2");
}

TEST(GoldenPage, PageAtMagnificationEight) {
  DrawPage(8);
  ExpectScreenMatchesGolden("page-mag8");
}

}  // namespace
}  // namespace sys
