// The page interval on the real clock: a run of 100 pages with page time 0, whose nominal
// interval is one 100 ms tick, timed at each reveal. Reports the mean interval, the largest
// deviation of one page from the nominal, and the drift per page over the whole run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/state/state.h"
#include "system/display/run.h"
#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "machine/dosfs/textstream.h"

namespace {

constexpr int kPages = 100;
constexpr double kNominalMs = 100.0;  // (page time 0 + 1) ticks of 100 ms

struct Timer {
  machine::Host* host = nullptr;
  std::vector<int64_t> shown_ms;
  static void OnPage(void* self) {
    auto* t = static_cast<Timer*>(self);
    t->shown_ms.push_back(t->host->NowMs());
    if (t->shown_ms.size() > kPages) machine::machine.kbd.queue.Offer(0x011B);  // Esc
  }
};

// A news file of many pages and a programme naming it, in a fresh directory.
std::string MakeProgramme() {
  char dir[] = "/tmp/kovane-interval-XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string news = std::string(dir) + "/news.txt";
  const std::string prog = std::string(dir) + "/prog.ct";
  FILE* f = std::fopen(news.c_str(), "wb");
  for (int i = 0; i < 4000; ++i) std::fprintf(f, "tin %d hom nay ", i);
  std::fclose(f);
  f = std::fopen(prog.c_str(), "wb");
  std::fprintf(f, "%s\r\n", news.c_str());
  std::fclose(f);
  return prog;
}

void BM_PageInterval(benchmark::State& state) {
  const std::string prog = MakeProgramme();
  for (auto _ : state) {
    sys::g = sys::StartUpState();
    machine::machine = machine::Machine{};
    sys::g.iDelay = 0;  // the page waits take no time: the run's own work is measured
    sys::g.BGpalcol = 0;
    sys::g.FGpalcol = 63;
    sys::g.bsProg = machine::OpenText(prog.c_str());
    hosts::headless::HeadlessOptions options;
    options.clock = hosts::headless::ClockKind::Real;
    hosts::headless::HeadlessHost host(hosts::headless::Script{}, options);
    machine::SetHost(&host);
    Timer timer;
    timer.host = &host;
    sys::RunObserver observer;
    observer.page_shown = &Timer::OnPage;
    observer.context = &timer;
    sys::SetRunObserver(&observer);
    sys::StartRun();
    sys::SetRunObserver(nullptr);
    machine::SetHost(nullptr);
    if (sys::g.bsNews) std::fclose(sys::g.bsNews);
    machine::CloseText(sys::g.bsProg);

    const auto& t = timer.shown_ms;
    if (t.size() < kPages + 1) {
      state.SkipWithError("the run ended before 100 pages");
      return;
    }
    double worst = 0;
    for (int i = 1; i <= kPages; ++i) {
      const double dev = static_cast<double>(t[i] - t[i - 1]) - kNominalMs;
      if (dev > worst || -dev > worst) worst = dev < 0 ? -dev : dev;
    }
    const double total = static_cast<double>(t[kPages] - t[0]);
    state.counters["interval_ms"] = total / kPages;
    state.counters["max_deviation_ms"] = worst;
    state.counters["drift_ms_per_page"] = (total - kPages * kNominalMs) / kPages;
  }
  std::system(("rm -rf \"$(dirname '" + prog + "')\"").c_str());
}
BENCHMARK(BM_PageInterval)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
