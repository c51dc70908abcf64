// Encoding a screen as PNG with each deflate level and strategy, on pages of news text laid
// out at magnifications 1 and 4: time per page and the file's size, to choose the settings by.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/screen.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"
#include "formats/png_file.h"

namespace {

// The first page of plain and accented words at a magnification, as the run shows it.
void LayOutPage(int16_t size) {
  sys::g = sys::StartUpState();
  machine::machine = machine::Machine{};
  sys::g.CharSize = size;
  sys::InitSystem();
  bgi::setpalette(15, 63);
  std::string text;
  uint32_t state = 7;
  while (text.size() < 6000) {
    state = state * 1664525u + 1013904223u;
    const uint32_t r = state >> 8;
    text.push_back(r % 4 == 0 ? static_cast<char>(0x80 + r % 0x7F)
                              : static_cast<char>('a' + r % 26));
    if (r % 7 == 0) text += ' ';
  }
  size_t pos = 0;
  while (pos < text.size() && !sys::g.fNewPage)
    pos += static_cast<size_t>(sys::ShowOneLine(
        sys::g.TextWidth, static_cast<int16_t>(text.size() - pos), text.c_str() + pos));
}

void BM_PngEncode(benchmark::State& state) {
  LayOutPage(static_cast<int16_t>(state.range(0)));
  const formats::PngDeflate how{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = machine::HardwareRgb(machine::machine.fb.palette.colors[i]);
  std::vector<uint8_t> file;
  for (auto _ : state) {
    if (!formats::EncodeIndexedPng(machine::kScreenWidth, machine::kScreenHeight,
                                   &machine::machine.fb.pixels[0][0], rgb, &file, how))
      state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
// Args: magnification, zlib level, zlib strategy.
BENCHMARK(BM_PngEncode)
    ->ArgsProduct({{1, 4}, {1, 2, 3, 6}, {Z_DEFAULT_STRATEGY, Z_RLE}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
