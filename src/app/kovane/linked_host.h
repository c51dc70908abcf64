// The host of a board that remote services watch and command: it wraps the host that presents
// the machine, and at each of its waits, on the main thread, hands the machine what the
// services pushed through the board link (keys into the keyboard queue, a reload ask into the
// machine's requests) and publishes the board's status record when it changed.
//
// Keys from a service reach a board asleep in a key wait within kSliceMs: the wait is taken in
// slices of the inner host's wait that return at once for its own input. Needs a clock that
// waits in real time (the window, or headless on the real clock).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "machine/host.h"
#include "remote/board_link.h"

namespace kovane {

// The status record (JSON) of the board as the system stands, in the given mode.
std::string BoardStatusJson(const char* mode);

class LinkedHost final : public platform::Host {
 public:
  static constexpr int64_t kSliceMs = 100;

  // on_shutdown runs after the inner host's shutdown (the services stop there).
  LinkedHost(std::unique_ptr<platform::Host> inner, remote::BoardLink& link,
             std::function<void()> on_shutdown);

  bool HasDisplay() override { return inner_->HasDisplay(); }
  int64_t NowMs() override { return inner_->NowMs(); }
  int64_t WallMs() override { return inner_->WallMs(); }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override;
  void WaitForInput() override;
  void Poll() override;
  void PollBusy() override;
  void Bell() override { inner_->Bell(); }
  void Shutdown() override;
  int FinalStatus(int status) override { return inner_->FinalStatus(status); }

 private:
  // The keys and the reload ask from the link into the machine, then the status out: true when
  // a key came. waiting_for_key: the system waits for a key (a paused page or a menu).
  bool Exchange(bool waiting_for_key);

  std::unique_ptr<platform::Host> inner_;
  remote::BoardLink& link_;
  std::function<void()> on_shutdown_;
  std::string published_;
  uint64_t frame_ = 0;
};

}  // namespace kovane
