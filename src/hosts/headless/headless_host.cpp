// The scripted headless host: the script's events reach the machine as its clock passes them.
#include "hosts/headless/headless_host.h"
#include "hosts/stop_signals.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>

#include "hosts/headless/snapshot.h"
#include "machine/machine.h"

namespace hosts::headless {
namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A wait for keys that only the remote services can bring has no deadline; its sleeps are
// taken in pieces of this length.
constexpr int64_t kLongestSleepMs = 60000;

}  // namespace

HeadlessHost::HeadlessHost(Script script, HeadlessOptions options)
    : script_(std::move(script)), options_(std::move(options)), real_origin_ns_(SteadyNs()) {
  epoch_ms_ = options_.start_epoch_ms >= 0 ? options_.start_epoch_ms : machine::SystemWallMs();
  if (options_.clock == ClockKind::Real) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

HeadlessHost::~HeadlessHost() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void HeadlessHost::Wake() {
  const uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
}

std::unique_ptr<HeadlessHost> HeadlessHost::FromText(std::string_view text, const std::string& name,
                                                     HeadlessOptions options, ScriptError* error) {
  Script script;
  if (!ParseScript(text, name, &script, error)) return nullptr;
  return std::make_unique<HeadlessHost>(std::move(script), std::move(options));
}

int64_t HeadlessHost::NowMs() {
  if (options_.clock == ClockKind::Virtual) return virtual_ms_;
  return (SteadyNs() - real_origin_ns_) / 1000000;
}

// A chosen start (--start) is a virtual wall time on either clock, so that a scripted run shows
// the same date whatever the day; only the real clock without one follows the system's.
int64_t HeadlessHost::WallMs() {
  if (options_.clock == ClockKind::Real && options_.start_epoch_ms < 0)
    return machine::SystemWallMs();
  return epoch_ms_ + NowMs();
}

void HeadlessHost::CheckStop() {
  if (StopRequested()) machine::Exit(0);
}

void HeadlessHost::AdvanceTo(int64_t ms) {
  if (options_.clock == ClockKind::Virtual) {
    if (ms > virtual_ms_) virtual_ms_ = ms;
    return;
  }
  // One sleep: the caller looks again when it ends early, for the stop request or a wake from
  // the remote services. The stop's descriptor also ends a sleep begun just after a signal
  // came, or while another thread took it.
  const int64_t wait = std::min<int64_t>(ms - NowMs(), kLongestSleepMs);
  if (wait <= 0) return;
  const timespec span{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
  pollfd fds[2] = {{StopSignalFd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (ppoll(fds, 2, &span, nullptr) > 0 && (fds[1].revents & POLLIN)) {
    uint64_t count = 0;
    (void)!read(wake_fd_, &count, sizeof count);
  }
  CheckStop();
}

void HeadlessHost::TakeRemote() {
  if (machine::RemoteTurn() > 0) delivered_input_ = true;
}

void HeadlessHost::TakePicture(const ScriptEvent& event) {
  std::string error;
  const bool ok = event.kind == ScriptEvent::Kind::Shot ? WriteScreenPng(event.path, &error)
                                                        : WriteTextScreen(event.path, &error);
  // A picture that cannot be written is told, and the program goes on; its end status tells
  // it too (FinalStatus).
  if (!ok) {
    std::fprintf(stderr, "kovane: %s: %s\n", event.path.c_str(), error.c_str());
    pictures_lost_ = true;
  }
}

void HeadlessHost::Deliver(bool with_pictures) {
  const int64_t now = NowMs();
  auto& kbd = machine::machine.kbd;
  while (!held_back_ && next_ < script_.events.size() && script_.events[next_].at_ms <= now) {
    const ScriptEvent& event = script_.events[next_];
    switch (event.kind) {
      case ScriptEvent::Kind::Key: kbd.queue.Offer(event.key); break;
      case ScriptEvent::Kind::CtrlDown: kbd.shift |= machine::kShiftCtrl; break;
      case ScriptEvent::Kind::CtrlUp:
        kbd.shift &= static_cast<uint8_t>(~machine::kShiftCtrl);
        break;
      case ScriptEvent::Kind::Shot:
      case ScriptEvent::Kind::Text:
        if (!with_pictures || delivered_input_) {
          held_back_ = true;
          continue;
        }
        TakePicture(event);
        ++next_;
        continue;
    }
    delivered_input_ = true;
    ++next_;
  }
}

bool HeadlessHost::InputAhead() const {
  for (size_t i = next_; i < script_.events.size(); ++i) {
    const auto kind = script_.events[i].kind;
    if (kind != ScriptEvent::Kind::Shot && kind != ScriptEvent::Kind::Text) return true;
  }
  return false;
}

void HeadlessHost::EndOfScript() {
  // The program is blocked for good, so the screen the remaining pictures would show is the
  // one standing now, whatever their times.
  for (; next_ < script_.events.size(); ++next_) TakePicture(script_.events[next_]);
  if (options_.on_script_end) {
    options_.on_script_end();
  } else {
    std::fputs("kovane: script ended while waiting for a key\n", stderr);
  }
  machine::Exit(3);
}

bool HeadlessHost::RunsPastScript() const {
  return options_.end_after_script && options_.clock == ClockKind::Virtual &&
         next_ >= script_.events.size() && virtual_ms_ >= script_.end_ms;
}

void HeadlessHost::WaitUntil(int64_t deadline_ms, bool wake_on_input) {
  CheckStop();
  if (RunsPastScript()) {
    std::fputs("kovane: script ended while the program runs\n", stderr);
    machine::Exit(3);
  }
  polls_without_wait_ = 0;
  delivered_input_ = held_back_ = false;
  for (;;) {
    Deliver(true);
    TakeRemote();
    if (delivered_input_ && wake_on_input) return;
    if (NowMs() >= deadline_ms) return;
    int64_t target = deadline_ms;
    if (!held_back_ && next_ < script_.events.size() && script_.events[next_].at_ms < target)
      target = script_.events[next_].at_ms;
    AdvanceTo(target);
  }
}

void HeadlessHost::WaitForInput() {
  CheckStop();
  polls_without_wait_ = 0;
  delivered_input_ = held_back_ = false;
  for (;;) {
    Deliver(true);
    TakeRemote();
    if (delivered_input_) return;
    if (!InputAhead() && !RemoteInput()) EndOfScript();
    AdvanceTo(next_ < script_.events.size() ? script_.events[next_].at_ms : INT64_MAX);
  }
}

void HeadlessHost::Poll() {
  CheckStop();
  // A loop that tests the keyboard without ever waiting (a run with a negative page time)
  // would otherwise stop the virtual clock, and a scripted key would never come due. Looking
  // at the keyboard takes a moment: a millisecond for every few tests in a row without a wait.
  // (A page wait's tick tests Ctrl and the key buffer, two in a row, and stays on its grid.)
  if (options_.clock == ClockKind::Virtual && ++polls_without_wait_ > 2) {
    ++virtual_ms_;
    polls_without_wait_ = 0;
  }
  delivered_input_ = held_back_ = false;
  Deliver(false);
}

void HeadlessHost::PollBusy() {
  CheckStop();
  // On the real clock the keys due by now are taken, as a window would take them; on the
  // virtual clock none can have come due since the last wait.
  if (options_.clock == ClockKind::Real) {
    delivered_input_ = held_back_ = false;
    Deliver(false);
  }
}

bool HeadlessHost::Shot(const std::string& path, std::string* error) {
  return WriteScreenPng(path, error);
}

}  // namespace hosts::headless
