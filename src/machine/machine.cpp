// The one machine, and the host that presents it.
#include "machine/machine.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "machine/host.h"

namespace machine {

Machine machine;

namespace {

// Serves until a real host is installed (unit tests that need no input): a virtual clock
// that jumps to each deadline and a display; it has no input to give.
class NullHost final : public Host {
 public:
  bool HasDisplay() override { return true; }
  int64_t NowMs() override { return now_; }
  int64_t WallMs() override { return epoch_ + now_; }
  void WaitUntil(int64_t deadline_ms, bool) override {
    if (deadline_ms > now_) now_ = deadline_ms;
  }
  void WaitForInput() override {
    std::fputs("kovane: waiting for a key, but this host has no input\n", stderr);
    Exit(3);
  }
  void Poll() override {}
  void Bell() override {}

 private:
  int64_t now_ = 0;
  int64_t epoch_ = static_cast<int64_t>(std::time(nullptr)) * 1000;
};

NullHost null_host;
Host* current = &null_host;
void (*quit_hook)() = nullptr;
RemoteTurnFn remote_turn = nullptr;

}  // namespace

Host& CurrentHost() { return *current; }
void SetHost(Host* host) { current = host ? host : &null_host; }
void SetQuitHook(void (*hook)()) { quit_hook = hook; }
void SetRemoteTurn(RemoteTurnFn turn) { remote_turn = turn; }
int RemoteTurn() { return remote_turn ? remote_turn() : 0; }
bool RemoteTurnSet() { return remote_turn != nullptr; }

void PollWhileBusy() {
  static auto last = std::chrono::steady_clock::now();
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(kBusyPollMs)) return;
  last = now;
  current->PollBusy();
}

void Exit(int status) {
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    if (quit_hook) quit_hook();
    current->Shutdown();
  }
  std::fflush(nullptr);
  std::exit(current->FinalStatus(status));
}

// A window host may have more than one connection to the display, each with a thread that
// can find it gone: the first to get here says so and ends the process, the others wait for
// that end.
void ExitDisplayLost() {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set())
    for (;;) ::pause();
  static const char kLine[] = "kovane: the display was lost\n";
  (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  ::_exit(kStatusDisplayLost);
}

}  // namespace machine
