// The fleet's thumbnail of a screen: text one pixel thin stays visible, areas keep their
// colour, the whole screen is covered, the palette is the screen's, and the PNG stays small
// whatever the screen shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/png_file.h"
#include "remote/fleet/thumbnail.h"

namespace {

using remote::fleet::kThumbnailHeight;
using remote::fleet::kThumbnailWidth;
using remote::fleet::Thumbnail;

constexpr uint8_t kBlue = 1, kRed = 4, kYellow = 14;

remote::Picture Screen(int width, int height, uint8_t background) {
  remote::Picture p;
  p.width = width;
  p.height = height;
  p.indices.assign(static_cast<size_t>(width) * height, background);
  for (int i = 0; i < 16; ++i) p.rgb[i] = 0x010203u * static_cast<uint32_t>(i) + 0x100000u;
  return p;
}

void Put(remote::Picture& p, int x, int y, uint8_t colour) {
  p.indices[static_cast<size_t>(y) * p.width + x] = colour;
}

uint8_t At(const remote::Picture& t, int x, int y) {
  return t.indices[static_cast<size_t>(y) * t.width + x];
}

TEST(ThumbnailTest, ThinTextStaysVisibleAndAreasKeepTheirColour) {
  // A page as the board draws one: yellow letters of one-pixel strokes on blue, and a red bar.
  remote::Picture page = Screen(640, 480, kBlue);
  for (int y = 40; y < 72; ++y) Put(page, 4 * 10 + 2, y, kYellow);  // a letter's upright
  for (int x = 100; x < 300; ++x) Put(page, x, 201, kYellow);       // a letter's bar
  for (int y = 300; y < 364; ++y)
    for (int x = 400; x < 464; ++x) Put(page, x, y, kRed);
  // One yellow pixel in a red block: the block's colour is its most of what is not background.
  Put(page, 401, 301, kYellow);

  const remote::Picture t = Thumbnail(page);
  ASSERT_EQ(t.width, kThumbnailWidth);
  ASSERT_EQ(t.height, kThumbnailHeight);
  ASSERT_EQ(t.indices.size(), static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight);
  for (int y = 0; y < kThumbnailHeight; ++y) {
    for (int x = 0; x < kThumbnailWidth; ++x) {
      uint8_t want = kBlue;
      if (x == 10 && y >= 10 && y < 18) want = kYellow;
      if (y == 50 && x >= 25 && x < 75) want = kYellow;
      if (x >= 100 && x < 116 && y >= 75 && y < 91) want = kRed;
      ASSERT_EQ(At(t, x, y), want) << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(t.rgb, page.rgb);
}

TEST(ThumbnailTest, TheTextScreenIsCoveredToItsLastRow) {
  // 640x400: blocks 4 wide and 3 or 4 tall; a stroke on the first and on the last row shows.
  remote::Picture text = Screen(640, 400, 0);
  for (int x = 0; x < 640; ++x) {
    Put(text, x, 0, 7);
    Put(text, x, 399, 15);
  }
  const remote::Picture t = Thumbnail(text);
  for (int x = 0; x < kThumbnailWidth; ++x) {
    ASSERT_EQ(At(t, x, 0), 7) << x;
    ASSERT_EQ(At(t, x, kThumbnailHeight - 1), 15) << x;
    ASSERT_EQ(At(t, x, kThumbnailHeight / 2), 0) << x;
  }
}

TEST(ThumbnailTest, AnEmptyOrShortScreenGivesABlankThumbnailNotACrash) {
  remote::Picture none;
  remote::Picture short_of_pixels = Screen(640, 480, 3);
  short_of_pixels.indices.resize(100);
  for (const remote::Picture* p : {&none, &short_of_pixels}) {
    const remote::Picture t = Thumbnail(*p);
    EXPECT_EQ(t.indices, std::vector<uint8_t>(kThumbnailWidth * kThumbnailHeight, 0));
  }
}

TEST(ThumbnailTest, ThePngStaysUnderTwelveKilobytesEvenForNoise) {
  // Noise is the worst a screen can be for deflate: 4 bits a pixel, 9,600 bytes raw.
  remote::Picture noise = Screen(640, 480, 0);
  std::mt19937 random(7);
  for (uint8_t& i : noise.indices) i = static_cast<uint8_t>(random() & 15);
  const remote::Picture t = Thumbnail(noise);
  std::vector<uint8_t> png;
  ASSERT_TRUE(formats::EncodeIndexedPng(t.width, t.height, t.indices.data(), t.rgb.data(), &png));
  EXPECT_LT(png.size(), 12000u);
  EXPECT_GT(png.size(), 4000u) << "noise compressed that well: the picture is not what it seems";
}

}  // namespace
