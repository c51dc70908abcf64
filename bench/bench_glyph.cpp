// Drawing a full hidden page of accented letters, at every magnification.
#include <benchmark/benchmark.h>

#include <vector>

#include "system/state/state.h"
#include "system/display/screen.h"
#include "system/glyph/glyph.h"
#include "machine/machine.h"

namespace {

// Every letter with marks, the y tones and the barred d: no blanks, so every call takes a cell.
std::vector<uint8_t> MixedLetters() {
  std::vector<uint8_t> bytes = {0x40, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
  for (int b = 0x80; b <= 0xFE; ++b) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

void BM_PageDraw(benchmark::State& state) {
  using sys::g;
  g = sys::StartUpState();
  machine::machine = machine::Machine{};
  g.CharSize = static_cast<int16_t>(state.range(0));
  sys::InitSystem();
  const std::vector<uint8_t> bytes = MixedLetters();
  size_t next = 0;
  for (auto _ : state) {
    for (g.LineNo = 1; g.LineNo <= g.TextLen; ++g.LineNo) {
      for (g.CharNo = 1; g.CharNo <= g.TextWidth; ++g.CharNo) {
        sys::GetCharPos();
        sys::PutAccentedChar(bytes[next]);
        if (++next == bytes.size()) next = 0;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * g.TextWidth * g.TextLen);
}
BENCHMARK(BM_PageDraw)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
