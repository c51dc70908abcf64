// The board link at the host's waits.
#include "app/kovane/linked_host.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "machine/machine.h"
#include "system/console/programme.h"
#include "system/state/state.h"

namespace kovane {

std::string BoardStatusJson(const char* mode) {
  const nlohmann::json status = {
      {"mode", mode},
      {"programme", ProgrammeName()},
      {"news", g.cNews},
      {"page", g.run.pages_revealed},
  };
  // File names are bytes: one that is no UTF-8 shows with replacement characters.
  return status.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

LinkedHost::LinkedHost(std::unique_ptr<platform::Host> inner, remote::BoardLink& link,
                       std::function<void()> on_shutdown)
    : inner_(std::move(inner)), link_(link), on_shutdown_(std::move(on_shutdown)) {}

bool LinkedHost::Exchange(bool waiting_for_key) {
  auto& machine = platform::machine;
  const std::vector<uint16_t> keys = link_.TakeKeys();
  machine.kbd.queue.insert(machine.kbd.queue.end(), keys.begin(), keys.end());
  if (link_.TakeReload()) machine.requests.reload_programme = true;
  // The mode an operator sees: the pages run while the system waits out a page's time, stand
  // still while it waits for a key in graphics mode (the pause), and the console is up in text
  // mode (a menu or a dialog).
  const bool graphics = machine.mode == platform::DisplayMode::Graphics;
  const char* mode = !graphics ? "menu" : waiting_for_key ? "paused" : "running";
  std::string status = BoardStatusJson(mode);
  if (status != published_) {
    remote::Snapshot snapshot = link_.Latest();
    snapshot.frame = ++frame_;
    snapshot.status_json = status;
    published_ = std::move(status);
    link_.Publish(std::move(snapshot));
  }
  return !keys.empty();
}

void LinkedHost::WaitUntil(int64_t deadline_ms, bool wake_on_input) {
  if (Exchange(false) && wake_on_input) return;
  if (!wake_on_input) {
    inner_->WaitUntil(deadline_ms, false);
    return;
  }
  const auto& kbd = platform::machine.kbd;
  for (;;) {
    const size_t queued = kbd.queue.size();
    const uint8_t shift = kbd.shift;
    inner_->WaitUntil(std::min(deadline_ms, inner_->NowMs() + kSliceMs), true);
    if (kbd.queue.size() != queued || kbd.shift != shift) return;
    if (inner_->NowMs() >= deadline_ms) return;
    if (Exchange(false)) return;
  }
}

void LinkedHost::WaitForInput() {
  const auto& kbd = platform::machine.kbd;
  for (;;) {
    if (Exchange(true)) return;
    const size_t queued = kbd.queue.size();
    const uint8_t shift = kbd.shift;
    // Never the inner host's own key wait: a headless script that has run out would end the
    // program there, while a board in the fleet waits for its commands.
    inner_->WaitUntil(inner_->NowMs() + kSliceMs, true);
    if (kbd.queue.size() != queued || kbd.shift != shift) return;
  }
}

void LinkedHost::Poll() {
  inner_->Poll();
  Exchange(false);
}

void LinkedHost::PollBusy() {
  inner_->PollBusy();
  Exchange(false);
}

void LinkedHost::Shutdown() {
  inner_->Shutdown();
  if (on_shutdown_) on_shutdown_();
}

}  // namespace kovane
