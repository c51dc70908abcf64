// What a new page costs the window's picture path in the program itself, without the X server:
// the page compared with the record of what is shown, then its pixels for the window in
// bands, as the X11 presenter sends them, into a ring of 256 kB as the server's shared segment
// is (drawn straight into it, or into a band buffer and copied in). Also the held page's tick
// alone: one changed digit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/picture/band_send.h"
#include "hosts/picture/shown.h"
#include "machine/machine.h"

namespace {

using hosts::picture::Point;
using hosts::picture::Rect;

// A sink standing in for the shared segment: a ring of 256 kB split in four.
class RingSink final : public hosts::picture::PixelSink {
 public:
  explicit RingSink(bool claims) : claims_(claims), ring_(kRingPixels) {}
  void PutPixels(const uint32_t* pixels, int width, int height, Point) override {
    const size_t n = static_cast<size_t>(width) * height;
    if (n * 4 < 16 * 1024) return;  // a small put goes through the socket
    std::memcpy(Next(n), pixels, n * 4);
  }
  void Fill(const Rect*, int, uint32_t) override {}
  int ClaimablePixels() const override { return claims_ ? kRingPixels / 4 : 0; }
  uint32_t* Claim(int width, int height) override {
    const size_t n = static_cast<size_t>(width) * height;
    return n * 4 < 16 * 1024 ? nullptr : Next(n);
  }
  void PutClaimed(int, int, Point) override { benchmark::ClobberMemory(); }

 private:
  static constexpr int kRingPixels = 64 * 1024;
  uint32_t* Next(size_t n) {
    if (next_ + n > ring_.size()) next_ = 0;
    uint32_t* at = ring_.data() + next_;
    next_ += n;
    return at;
  }
  bool claims_;
  std::vector<uint32_t> ring_;
  size_t next_ = 0;
};

// Two pages in the picture's 16 colours and runs of a few pixels as letters make them, with
// the same blank rows between lines of text: two thirds of the rows differ, as between the
// demo's pages.
std::unique_ptr<machine::Machine[]> TwoPages() {
  auto pages = std::make_unique<machine::Machine[]>(2);
  for (int p = 0; p < 2; ++p) {
    pages[p].mode = machine::DisplayMode::Graphics;
    for (int y = 0; y < machine::kScreenHeight; ++y)
      for (int x = 0; x < machine::kScreenWidth; ++x)
        pages[p].fb.pixels[y][x] =
            (y / 16) % 3 == 2 ? 0 : static_cast<uint8_t>(((x / 3) * 5 + y * (p + 3)) & 15);
  }
  return pages;
}

uint32_t Rgb(uint32_t rgb) { return rgb; }

// state.range(0): the window's scale (1 windowed, 2 full screen on 1920x1080); range(1): 1
// when the bands are drawn straight into the ring.
void BM_NewPage(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const auto pages = TwoPages();
  RingSink sink(state.range(1) != 0);
  hosts::picture::BandSender bands(sink);
  const hosts::picture::Size window{640 * scale, 480 * scale};
  bands.Place(hosts::picture::Place(scale, window, 0), window);
  hosts::picture::ShownPicture shown;
  hosts::picture::PixelColours colours;
  int page = 0;
  uint32_t serial = 0;
  for (auto _ : state) {
    machine::Machine& m = pages[page];
    page ^= 1;
    m.fb.Changed(0, 0, machine::kScreenWidth - 1, machine::kScreenHeight - 1);
    m.fb.serial = ++serial;  // the record knows the screen by its serial
    const auto change = shown.Take(m, {}, false, colours, Rgb);
    bands.SendRows(m, shown.Text(), colours, change.rect, change.rows);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewPage)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1});

// The countdown's last digit: a box of 16 x 16 pixels turns from one digit to another.
void BM_HeldTick(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const auto pages = TwoPages();
  machine::Machine& m = pages[0];
  RingSink sink(true);
  hosts::picture::BandSender bands(sink);
  const hosts::picture::Size window{640 * scale, 480 * scale};
  bands.Place(hosts::picture::Place(scale, window, 0), window);
  hosts::picture::ShownPicture shown;
  hosts::picture::PixelColours colours;
  shown.Take(m, {}, false, colours, Rgb);
  uint8_t digit = 0;
  for (auto _ : state) {
    digit = static_cast<uint8_t>((digit + 1) & 15);
    for (int y = 440; y < 456; ++y) std::memset(&m.fb.pixels[y][600], (y + digit) & 15, 16);
    m.fb.Changed(600, 440, 615, 455);
    const auto change = shown.Take(m, {}, false, colours, Rgb);
    bands.Send(m, shown.Text(), colours, change.rect);
  }
}
BENCHMARK(BM_HeldTick)->Arg(1)->Arg(2);

}  // namespace
