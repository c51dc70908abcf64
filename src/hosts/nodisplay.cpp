// A host with no display and no keyboard, on the real clock.
#include "hosts/nodisplay.h"
#include "hosts/stop_signals.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace hosts {
namespace {

class NoDisplayHost final : public machine::Host {
 public:
  bool HasDisplay() override { return false; }
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin_).count();
  }
  int64_t WallMs() override { return machine::SystemWallMs(); }
  void WaitUntil(int64_t deadline_ms, bool) override {
    // The stop's descriptor ends the sleep even for a signal that came just before it began.
    for (int64_t now = NowMs(); now < deadline_ms && !StopRequested(); now = NowMs()) {
      const int64_t wait = deadline_ms - now;
      const timespec span{static_cast<time_t>(wait / 1000),
                          static_cast<long>(wait % 1000) * 1000000};
      pollfd stop{StopSignalFd(), POLLIN, 0};
      ppoll(&stop, 1, &span, nullptr);
    }
    if (StopRequested()) machine::Exit(0);
  }
  void WaitForInput() override {
    if (StopRequested()) machine::Exit(0);
    std::fputs("kovane: no display and no keyboard: nothing to wait for\n", stderr);
    machine::Exit(0);
  }
  void Poll() override {
    if (StopRequested()) machine::Exit(0);
  }
  void Bell() override {}

 private:
  using Clock = std::chrono::steady_clock;
  // Time zero for NowMs, on the steady clock so that setting the system time cannot shift a
  // deadline.
  Clock::time_point origin_ = Clock::now();
};

}  // namespace

std::unique_ptr<machine::Host> MakeNoDisplayHost() { return std::make_unique<NoDisplayHost>(); }

}  // namespace hosts
