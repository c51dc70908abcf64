// A stop signal ends the headless host's sleep on the real clock whenever it comes: also just
// after the wait last looked at the stop request, and when another thread takes the signal
// (the remote services run threads of their own). Each case ends in a child process: status 0
// is the clean end; the 5 s stop deadline's status 5 means the sleep did not wake.
#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <thread>

#include "hosts/headless/headless_host.h"
#include "hosts/stop_signals.h"
#include "machine/conio/console.h"
#include "machine/machine.h"
#include "system/state/state.h"

namespace {

using hosts::headless::ClockKind;
using hosts::headless::HeadlessHost;
using hosts::headless::HeadlessOptions;
using hosts::headless::ScriptError;

// The remote services' turn comes after the wait's look at the stop request and before its
// sleep: a signal raised there is one that came between the two.
int SignalInThisThread() {
  static bool raised = false;
  if (!raised) std::raise(SIGTERM);
  raised = true;
  return 0;
}

// The waiting thread blocks the signal, so only the helper can take it, at any moment from
// just before the sleep to well inside it.
int SignalInAnotherThread() {
  static bool started = false;
  if (started) return 0;
  started = true;
  std::thread([] {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    std::raise(SIGTERM);
  }).detach();
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  return 0;
}

TEST(HeadlessStop, ASignalThatComesAnyTimeDuringAWaitForAKeyEndsTheSleepAtOnce) {
  const struct {
    const char* name;
    machine::RemoteTurnFn turn;
  } cases[] = {
      {"between the look and the sleep", &SignalInThisThread},
      {"taken by another thread", &SignalInAnotherThread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sys::g = sys::State{};
    machine::machine = machine::Machine{};
    HeadlessOptions options;
    options.clock = ClockKind::Real;
    ScriptError error;
    // The only key is a minute away: the sleep would last far past the 5 s deadline.
    auto host = HeadlessHost::FromText("wait 60\nkey N\n", "test", options, &error);
    ASSERT_TRUE(host) << error.Message();
    machine::SetHost(host.get());
    EXPECT_EXIT(
        {
          hosts::InstallStopSignals();
          machine::SetRemoteTurn(c.turn);
          dos::getch();
          std::_Exit(1);  // the key came: the stop was not obeyed
        },
        ::testing::ExitedWithCode(0), "");
    machine::SetRemoteTurn(nullptr);
    machine::SetHost(nullptr);
  }
}

}  // namespace
