// The record of what a window shows: after a change of the machine's pixels, the part to send
// is exactly the box of the pixels that differ from what the window was last sent, wherever in
// a row they lie (word boundaries, row ends, single pixels, wide spans).
#include "hosts/picture/shown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace hosts::picture {
namespace {

struct Pixel {
  int x, y;
};

struct Case {
  const char* what;
  Rect dirty;                // the machine's own record of where it drew
  std::vector<Pixel> drawn;  // the pixels that really changed colour
  Rect expected;
};

class ShownPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<machine::Machine>();
    machine_->mode = machine::DisplayMode::Graphics;
    for (int y = 0; y < machine::kScreenHeight; ++y)
      for (int x = 0; x < machine::kScreenWidth; ++x)
        machine_->fb.pixels[y][x] = static_cast<uint8_t>((x * 3 + y) % 5);
    Take();  // the first look sends everything
  }
  ShownPicture::Change Take() {
    return shown_.Take(*machine_, TextRenderPhase{}, false, colours_, [](uint32_t c) { return c; });
  }
  void Draw(const Case& c) {
    for (const Pixel& p : c.drawn) machine_->fb.pixels[p.y][p.x] ^= 8;
    if (c.dirty.Empty()) {
      ++machine_->fb.serial;  // a change the machine did not place
    } else {
      machine_->fb.Changed(c.dirty.x0, c.dirty.y0, c.dirty.x1, c.dirty.y1);
    }
  }
  std::unique_ptr<machine::Machine> machine_;
  ShownPicture shown_;
  PixelColours colours_;
};

TEST_F(ShownPictureTest, FirstLookSendsTheWholePicture) {
  ShownPicture fresh;
  const auto c =
      fresh.Take(*machine_, TextRenderPhase{}, false, colours_, [](uint32_t v) { return v; });
  EXPECT_TRUE(c.whole);
  EXPECT_EQ(c.rows, nullptr);  // every row is sent
  EXPECT_EQ(c.rect.x0, 0);
  EXPECT_EQ(c.rect.x1, kPictureWidth - 1);
  EXPECT_EQ(c.rect.y1, kPictureHeight - 1);
}

TEST_F(ShownPictureTest, AChangeSendsOnlyTheBoxOfThePixelsThatDiffer) {
  const Case cases[] = {
      {"one pixel at the left edge", {0, 5, 52, 5}, {{0, 5}}, {0, 5, 0, 5}},
      {"one pixel at the right edge", {600, 7, 639, 7}, {{639, 7}}, {639, 7, 639, 7}},
      {"one pixel on a word's last byte", {434, 18, 486, 34}, {{441, 20}}, {441, 20, 441, 20}},
      {"one pixel on a word's first byte", {434, 18, 486, 34}, {{442, 20}}, {442, 20, 442, 20}},
      {"a digit inside a countdown's box",
       {434, 18, 486, 34},
       {{466, 20}, {481, 20}, {470, 33}, {475, 27}},
       {466, 20, 481, 33}},
      {"both ends of a box narrower than a word",
       {100, 3, 106, 3},
       {{100, 3}, {106, 3}},
       {100, 3, 106, 3}},
      {"the last byte of a box whose width is not whole words",
       {10, 9, 30, 9},
       {{30, 9}},
       {30, 9, 30, 9}},
      {"a whole row", {0, 300, 639, 300}, {{0, 300}, {639, 300}}, {0, 300, 639, 300}},
      {"a change without a place is looked for everywhere",
       {0, 0, -1, -1},
       {{321, 400}, {5, 401}},
       {5, 400, 321, 401}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Draw(c);
    const ShownPicture::Change got = Take();
    EXPECT_FALSE(got.whole);
    EXPECT_EQ(got.rect.x0, c.expected.x0);
    EXPECT_EQ(got.rect.y0, c.expected.y0);
    EXPECT_EQ(got.rect.x1, c.expected.x1);
    EXPECT_EQ(got.rect.y1, c.expected.y1);
    ASSERT_NE(got.rows, nullptr);
    for (int y = got.rect.y0; y <= got.rect.y1; ++y) {
      bool drawn = false;
      for (const Pixel& p : c.drawn) drawn |= p.y == y;
      EXPECT_EQ(got.rows[y], drawn) << "row " << y;
    }
    EXPECT_TRUE(Take().rect.Empty()) << "the change was not taken into the record";
  }
}

// The record takes exactly the span that differed: all of it (looked at again, it sends
// nothing) and nothing beside it (a changed pixel just outside the machine's box is still
// found when a later box covers it), for spans of every length up to a few words.
TEST_F(ShownPictureTest, TheRecordTakesExactlyTheSpanThatDiffered) {
  for (int len = 1; len <= 20; ++len) {
    SCOPED_TRACE(testing::Message() << "span of " << len);
    const int y = 100 + len, x0 = 433 + len % 8, x1 = x0 + len - 1;
    for (int x = x0 - 1; x <= x1 + 1; ++x) machine_->fb.pixels[y][x] ^= 8;
    machine_->fb.Changed(x0, y, x1, y);
    const ShownPicture::Change span = Take();
    EXPECT_EQ(span.rect.x0, x0);
    EXPECT_EQ(span.rect.x1, x1);
    machine_->fb.Changed(0, y, kPictureWidth - 1, y);
    const ShownPicture::Change beside = Take();
    EXPECT_EQ(beside.rect.x0, x0 - 1);
    EXPECT_EQ(beside.rect.x1, x1 + 1);
    machine_->fb.Changed(0, y, kPictureWidth - 1, y);
    EXPECT_TRUE(Take().rect.Empty());
  }
}

// The record holds two pixels a byte: spans that begin and end on odd and even columns, at
// the edges of its groups of 16 and of its vectors' steps and at both ends of the row.
TEST_F(ShownPictureTest, SpansAreExactAtOddAndEvenColumnsAndTheRowsEnds) {
  const int columns[] = {0,  1,  2,   15,  16,  17,  31,  32,  63,
                         64, 65, 623, 624, 625, 626, 637, 638, 639};
  int y = 0;
  for (int a : columns) {
    for (int b : columns) {
      if (b < a) continue;
      SCOPED_TRACE(testing::Message() << "pixels " << a << " and " << b);
      y = (y + 1) % kPictureHeight;
      machine_->fb.pixels[y][a] ^= 5;
      if (b != a) machine_->fb.pixels[y][b] ^= 10;
      machine_->fb.Changed(std::max(a - 1, 0), y, std::min(b + 1, kPictureWidth - 1), y);
      const ShownPicture::Change got = Take();
      EXPECT_EQ(got.rect.x0, a);
      EXPECT_EQ(got.rect.x1, b);
      EXPECT_EQ(got.rect.y0, y);
      machine_->fb.Changed(0, y, kPictureWidth - 1, y);
      EXPECT_TRUE(Take().rect.Empty()) << "the change was not taken into the record";
    }
  }
}

TEST_F(ShownPictureTest, RedrawingTheSamePixelsSendsNothing) {
  machine_->fb.Changed(434, 18, 486, 34);
  EXPECT_TRUE(Take().rect.Empty());
}

}  // namespace
}  // namespace hosts::picture
