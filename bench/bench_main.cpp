// The one entry point of kovane-bench: every bench/*.cpp registers its benchmarks with it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
