// The renderer's host: virtual time from the chosen start, so pages take no real time.
#include "render_host.h"

#include <cstdio>

namespace render {
namespace {

class RenderHost final : public platform::Host {
 public:
  explicit RenderHost(int64_t epoch_ms) : epoch_ms_(epoch_ms) {}
  bool HasDisplay() override { return true; }
  int64_t NowMs() override { return now_ms_; }
  int64_t EpochAtStartMs() override { return epoch_ms_; }
  void WaitUntil(int64_t deadline_ms, bool) override {
    if (deadline_ms > now_ms_) now_ms_ = deadline_ms;
  }
  // Nothing ever types here; the run never blocks for a key unless one came first.
  void WaitForInput() override {
    std::fputs("kovane-render: the run waited for a key\n", stderr);
    platform::Exit(1);
  }
  void Poll() override {}
  void Bell() override {}

 private:
  int64_t epoch_ms_;
  int64_t now_ms_ = 0;
};

}  // namespace

std::unique_ptr<platform::Host> MakeRenderHost(int64_t epoch_ms) {
  return std::make_unique<RenderHost>(epoch_ms);
}

}  // namespace render
