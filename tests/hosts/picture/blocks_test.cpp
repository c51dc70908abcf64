// The block routine drawing into a buffer that holds only part of the window: a picture sent
// in bands of a small buffer must come out as the same pixels as the whole drawn at once.
#include "hosts/picture/blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hosts::picture {
namespace {

struct Pictures {
  machine::Machine machine;
  TextPicture text;
};

// Every pixel's colour depends on both coordinates, so a block put at the wrong place or
// turned the wrong way shows.
std::unique_ptr<Pictures> Patterned(machine::DisplayMode mode) {
  auto p = std::make_unique<Pictures>();
  p->machine.mode = mode;
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      p->machine.fb.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + x / 16) & 15);
  for (int y = 0; y < kTextPixelHeight; ++y)
    for (int x = 0; x < kTextPixelWidth; ++x)
      p->text[y][x] = static_cast<uint8_t>((x * 5 + y * 11 + y / 8) & 15);
  return p;
}

PixelColours Colours() {
  PixelColours c;
  for (int i = 0; i < 16; ++i) {
    c.graphics[i] = 0x100u + static_cast<uint32_t>(i);
    c.text[i] = 0x200u + static_cast<uint32_t>(i);
  }
  c.black = 0x300u;
  return c;
}

TEST(PictureBlocks, APictureSentInBandsOfASmallBufferIsTheWholeDrawnAtOnce) {
  struct Case {
    machine::DisplayMode mode;
    int scale;
    int degrees;
    Size window;  // larger than the turned picture: it is centred, with an odd offset
    Rect part;    // picture pixels
  } cases[] = {
      {machine::DisplayMode::Graphics, 1, 0, {645, 483}, {0, 0, 639, 479}},
      {machine::DisplayMode::Graphics, 2, 0, {1285, 963}, {0, 0, 639, 479}},
      {machine::DisplayMode::Graphics, 2, 90, {965, 1283}, {0, 0, 639, 479}},
      {machine::DisplayMode::Graphics, 1, 180, {643, 481}, {17, 30, 400, 301}},
      {machine::DisplayMode::Graphics, 3, 270, {1443, 1923}, {100, 5, 130, 470}},
      {machine::DisplayMode::Text, 2, 0, {1281, 961}, {0, 0, 639, 479}},
      {machine::DisplayMode::Text, 1, 90, {483, 645}, {3, 35, 639, 447}},
  };
  const PixelColours colours = Colours();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.degrees << " degrees");
    const auto pictures = Patterned(c.mode);
    const Placement place = Place(c.scale, c.window, c.degrees);
    ASSERT_EQ(place.scale, c.scale);
    const Rect t = ClipToSurface(place, TurnRect(c.degrees, c.part), c.window);
    ASSERT_FALSE(t.Empty());

    std::vector<uint32_t> whole(static_cast<size_t>(c.window.w) * c.window.h, 0);
    DrawBlocks(pictures->machine, pictures->text, colours, place, t,
               {whole.data(), c.window.w, {0, 0}, TargetHolds::Shown});

    // A buffer of a few rows of blocks at the part's own width, each band copied out to its
    // place in the window.
    std::vector<uint32_t> banded(whole.size(), 0);
    const int s = c.scale, width = (t.x1 - t.x0 + 1) * s;
    std::vector<uint32_t> band(static_cast<size_t>(width) * 7 * s, 0xDEAD);
    const int rows = BandRows(t, s, static_cast<int>(band.size()));
    ASSERT_EQ(rows, 7);
    for (int y0 = t.y0; y0 <= t.y1; y0 += rows) {
      const Rect b{t.x0, y0, t.x1, std::min(t.y1, y0 + rows - 1)};
      const Point at{place.origin.x + t.x0 * s, place.origin.y + y0 * s};
      DrawBlocks(pictures->machine, pictures->text, colours, place, b,
                 {band.data(), width, at, TargetHolds::Scratch});
      for (int y = 0; y < (b.y1 - b.y0 + 1) * s; ++y)
        for (int x = 0; x < width; ++x)
          banded[static_cast<size_t>(at.y + y) * c.window.w + at.x + x] =
              band[static_cast<size_t>(y) * width + x];
    }
    EXPECT_TRUE(whole == banded);
  }
}

// Unturned graphics rows are read eight pixels at a time: parts of every width up to a few
// words, at every offset within a word, come out as each picture pixel's colour in its block.
TEST(PictureBlocks, UnturnedRowsOfAnyWidthAndOffsetAreTheirPixelsColours) {
  const PixelColours colours = Colours();
  const auto pictures = Patterned(machine::DisplayMode::Graphics);
  for (int s = 1; s <= 3; ++s) {
    const Size window{640 * s, 480 * s};
    const Placement place = Place(s, window, 0);
    ASSERT_EQ(place.scale, s);
    for (int x0 = 430; x0 < 438; ++x0) {
      for (int w = 1; w <= 27; ++w) {
        SCOPED_TRACE(testing::Message() << "scale " << s << ", x " << x0 << ", width " << w);
        const Rect t{x0, 18, x0 + w - 1, 20};
        const int width = w * s;
        std::vector<uint32_t> band(static_cast<size_t>(width) * 3 * s + 1, 0xDEAD);
        const Point at{place.origin.x + t.x0 * s, place.origin.y + t.y0 * s};
        DrawBlocks(pictures->machine, pictures->text, colours, place, t,
                   {band.data(), width, at, TargetHolds::Scratch});
        for (int y = 0; y < 3 * s; ++y)
          for (int x = 0; x < width; ++x)
            ASSERT_EQ(band[static_cast<size_t>(y) * width + x],
                      colours.graphics[pictures->machine.fb.pixels[t.y0 + y / s][x0 + x / s]])
                << "at " << x << ", " << y;
        EXPECT_EQ(band.back(), 0xDEADu);  // nothing written past the band
      }
    }
  }
}

// A band is drawn into memory that holds whatever was there before (the shared segment's
// last page, laid out at another width): where that happens to match a row's colours, the
// blocks' other rows must still be written.
TEST(PictureBlocks, AScratchTargetIsWrittenWholeWhateverItHeld) {
  const PixelColours colours = Colours();
  for (const machine::DisplayMode mode :
       {machine::DisplayMode::Text, machine::DisplayMode::Graphics}) {
    for (const int degrees : {0, 90}) {
      SCOPED_TRACE(testing::Message() << "text " << (mode == machine::DisplayMode::Text) << ", "
                                      << degrees << " degrees");
      const auto pictures = Patterned(mode);
      const Size window = {TurnedSize(degrees).w * 2, TurnedSize(degrees).h * 2};
      const Placement place = Place(2, window, degrees);
      const Rect t = {10, 50, 60, 70};
      const int width = (t.x1 - t.x0 + 1) * 2, height = (t.y1 - t.y0 + 1) * 2;
      std::vector<uint32_t> expected(static_cast<size_t>(width) * height, 0);
      const Point at{place.origin.x + t.x0 * 2, place.origin.y + t.y0 * 2};
      DrawBlocks(pictures->machine, pictures->text, colours, place, t,
                 {expected.data(), width, at, TargetHolds::Shown});
      // The blocks' first rows as they will be drawn, their second rows something else.
      std::vector<uint32_t> band = expected;
      for (int y = 1; y < height; y += 2)
        for (int x = 0; x < width; ++x) band[static_cast<size_t>(y) * width + x] = 0xBAD;
      DrawBlocks(pictures->machine, pictures->text, colours, place, t,
                 {band.data(), width, at, TargetHolds::Scratch});
      EXPECT_TRUE(band == expected);
    }
  }
}

TEST(PictureBlocks, ABandIsAtLeastOneRowOfBlocks) {
  const Rect t{0, 0, 639, 479};
  EXPECT_EQ(BandRows(t, 1, 16 * 1024), 25);
  EXPECT_EQ(BandRows(t, 2, 16 * 1024), 6);
  EXPECT_EQ(BandRows(t, 6, 16 * 1024), 1);  // 640 blocks of 36 pixels need more than the buffer
}

}  // namespace
}  // namespace hosts::picture
