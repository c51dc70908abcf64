// Benchmarks of the line layout: a 20,000-byte news file laid out and drawn, page after page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/screen.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"

namespace {

// News text in the code page: words of plain and accented letters, blanks, CR LF now and then.
std::string BenchNews(size_t size) {
  std::string text;
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  while (text.size() < size) {
    const uint32_t len = 1 + next(9);
    for (uint32_t i = 0; i < len; ++i) {
      text.push_back(next(3) == 0 ? static_cast<char>(0x80 + next(0x7F))
                                  : static_cast<char>('a' + next(26)));
    }
    text += next(12) == 0 ? "\r\n" : " ";
  }
  text.resize(size);
  return text;
}

void BM_LayoutNews(benchmark::State& state) {
  const std::string text = BenchNews(20000);
  int64_t pages = 0;
  for (auto _ : state) {
    sys::g = sys::StartUpState();
    machine::machine = machine::Machine{};
    sys::g.CharSize = static_cast<int16_t>(state.range(0));
    sys::InitSystem();
    size_t pos = 0;
    while (pos < text.size()) {
      pos += static_cast<size_t>(sys::ShowOneLine(
          sys::g.TextWidth, static_cast<int16_t>(text.size() - pos), text.c_str() + pos));
      if (sys::g.fNewPage) {
        // The page wait's clearing of the text area, without the wait.
        ++pages;
        sys::g.LineNo = 1;
        sys::g.fNewPage = 0;
        bgi::setviewport(0, 36, 639, 479, 0);
        bgi::clearviewport();
        bgi::setviewport(0, 0, 639, 479, 0);
      }
    }
    benchmark::DoNotOptimize(machine::machine.fb.pixels[200][200]);
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["pages_per_file"] =
      benchmark::Counter(static_cast<double>(pages) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_LayoutNews)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
