// Costs of the graphics surface's primitives as the system calls them: a full clear, one
// letter at the default magnification, a thick mark stroke, a thick mark arc.
#include <benchmark/benchmark.h>

#include "machine/graphics/graphics.h"
#include "machine/machine.h"

namespace {

void EnterGraphics() {
  machine::machine = machine::Machine{};
  int driver = bgi::VGA, mode = bgi::VGAHI;
  bgi::initgraph(&driver, &mode, "");
}

void BM_FullClear(benchmark::State& state) {
  EnterGraphics();
  bgi::setviewport(0, 0, 639, 479, 0);
  for (auto _ : state) {
    bgi::clearviewport();
    benchmark::DoNotOptimize(machine::machine.fb.pixels[479][639]);
  }
  state.SetBytesProcessed(state.iterations() * machine::kScreenWidth * machine::kScreenHeight);
}
BENCHMARK(BM_FullClear);

void BM_Font0CharSize4(benchmark::State& state) {
  EnterGraphics();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 4);
  const char letters[] = "AaBbGgMmWw@#";
  size_t i = 0;
  for (auto _ : state) {
    const char text[2] = {letters[i++ % (sizeof letters - 1)], 0};
    bgi::outtextxy(16, 96, text);
    benchmark::DoNotOptimize(machine::machine.fb.pixels[96][16]);
  }
}
BENCHMARK(BM_Font0CharSize4);

void BM_ThickLine100(benchmark::State& state) {
  EnterGraphics();
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  for (auto _ : state) {
    bgi::line(100, 200, 199, 237);  // 100 pixels along its major axis
    benchmark::DoNotOptimize(machine::machine.fb.pixels[200][100]);
  }
}
BENCHMARK(BM_ThickLine100);

void BM_ThickArcRadius8(benchmark::State& state) {
  EnterGraphics();
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  for (auto _ : state) {
    bgi::arc(320, 240, 190, 350, 8);  // the breve at magnification 4
    benchmark::DoNotOptimize(machine::machine.fb.pixels[248][320]);
  }
}
BENCHMARK(BM_ThickArcRadius8);

}  // namespace
