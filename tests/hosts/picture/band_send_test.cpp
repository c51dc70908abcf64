// Sending the picture to a window in bands: drawn straight into the sink's own memory or
// through the band buffer, whole or only the rows that changed, the window ends up with the
// pixels the whole picture drawn at once gives, and rows that did not change are not sent.
#include "hosts/picture/band_send.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hosts::picture {
namespace {

constexpr uint32_t kUntouched = 0xDEADu;

// A window's pixels, written by the puts; it offers memory of its own to draw into (as the
// X server's shared segment is) when `claims`, for blocks of at least 4 kB.
class WindowSink final : public PixelSink {
 public:
  WindowSink(Size window, bool claims)
      : pixels(static_cast<size_t>(window.w) * window.h, kUntouched),
        window_(window),
        claims_(claims) {}
  void PutPixels(const uint32_t* from, int width, int height, Point at) override {
    ++puts;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[static_cast<size_t>(at.y + y) * window_.w + at.x + x] =
            from[static_cast<size_t>(y) * width + x];
  }
  void Fill(const Rect*, int, uint32_t) override {}
  int ClaimablePixels() const override { return claims_ ? 8 * 1024 : 0; }
  uint32_t* Claim(int width, int height) override {
    EXPECT_LE(width * height, ClaimablePixels());
    if (width * height < 1024) return nullptr;
    room_.assign(static_cast<size_t>(width) * height, 0xBAD);
    return room_.data();
  }
  void PutClaimed(int width, int height, Point at) override {
    ++claimed;
    PutPixels(room_.data(), width, height, at);
  }

  std::vector<uint32_t> pixels;
  int puts = 0, claimed = 0;

 private:
  Size window_;
  bool claims_;
  std::vector<uint32_t> room_;
};

std::unique_ptr<machine::Machine> Patterned() {
  auto m = std::make_unique<machine::Machine>();
  m->mode = machine::DisplayMode::Graphics;
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      m->fb.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + x / 16) & 15);
  return m;
}

PixelColours Colours() {
  PixelColours c;
  for (int i = 0; i < 16; ++i) c.graphics[i] = 0x100u + static_cast<uint32_t>(i);
  return c;
}

TEST(BandSend, OnlyTheChangedRowsAreSentAndTheyMatchTheWholePicture) {
  struct Case {
    int scale, degrees;
    bool claims;
  } cases[] = {{1, 0, false}, {1, 0, true}, {2, 0, true}, {2, 90, true}, {3, 180, false}};
  // Changed rows: runs of one and of many, gaps of one to five rows (up to three are sent
  // along with their neighbours), the first and the last row.
  bool rows[kPictureHeight] = {};
  const int changed[][2] = {{0, 0}, {2, 40}, {43, 43}, {48, 48}, {53, 300}, {479, 479}};
  for (const auto& run : changed)
    for (int y = run[0]; y <= run[1]; ++y) rows[y] = true;
  const auto machine = Patterned();
  const TextPicture text{};
  const PixelColours colours = Colours();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.scale << ", " << c.degrees << " degrees, claims " << c.claims);
    const Size turned = TurnedSize(c.degrees);
    const Size window{turned.w * c.scale + 3, turned.h * c.scale + 1};
    const Placement place = Place(c.scale, window, c.degrees);
    std::vector<uint32_t> whole(static_cast<size_t>(window.w) * window.h, kUntouched);
    DrawBlocks(*machine, text, colours, place,
               ClipToSurface(place, TurnRect(c.degrees, {0, 0, 639, 479}), window),
               {whole.data(), window.w, {0, 0}, TargetHolds::Shown});

    WindowSink sink(window, c.claims);
    BandSender bands(sink);
    bands.Place(place, window);
    ASSERT_TRUE(bands.SendRows(*machine, text, colours, {0, 0, 639, 479}, rows));
    EXPECT_EQ(sink.claimed > 0, c.claims);
    for (int py = 0; py < kPictureHeight; ++py) {
      // A picture row is sent when it changed or lies in a gap of at most three rows.
      int above = py, below = py;
      while (above >= 0 && !rows[above]) --above;
      while (below < kPictureHeight && !rows[below]) ++below;
      const bool sent =
          rows[py] || (above >= 0 && below < kPictureHeight && below - above - 1 <= 3);
      for (int px = 0; px < kPictureWidth; px += 13) {
        const Point t = Turn(c.degrees, {px, py});
        const size_t at = static_cast<size_t>(place.origin.y + t.y * c.scale) * window.w +
                          place.origin.x + t.x * c.scale;
        ASSERT_EQ(sink.pixels[at], sent ? whole[at] : kUntouched) << "pixel " << px << ", " << py;
      }
    }
  }
}

TEST(BandSend, WithoutRowsTheWholeRectangleIsSent) {
  const auto machine = Patterned();
  const TextPicture text{};
  const Size window{640, 480};
  WindowSink sink(window, true);
  BandSender bands(sink);
  bands.Place(Place(1, window, 0), window);
  ASSERT_TRUE(bands.SendRows(*machine, text, Colours(), {0, 0, 639, 479}, nullptr));
  for (size_t i = 0; i < sink.pixels.size(); ++i)
    ASSERT_EQ(sink.pixels[i], 0x100u + machine->fb.pixels[i / 640][i % 640]) << "pixel " << i;
}

}  // namespace
}  // namespace hosts::picture
