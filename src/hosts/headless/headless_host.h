// The scripted headless host: keys, Ctrl and screenshots from a script, on a virtual clock by
// default (waits take no time) or the real one. Tests, previews and the page renderer run the
// system on it; nothing is shown.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/headless/script.h"
#include "machine/host.h"

namespace hosts::headless {

enum class ClockKind : uint8_t {
  Virtual,  // the clock moves only when the program waits, and jumps to the wait's end
  Real,     // waits take real time
};

struct HeadlessOptions {
  ClockKind clock = ClockKind::Virtual;
  // Wall-clock time of clock 0. -1: the virtual clock starts at the real time at construction,
  // and the real clock shows the system's wall clock as it goes (NTP steps and all).
  int64_t start_epoch_ms = -1;
  // Called when the program waits for a key and the script has none left, after the shots
  // still due were taken. Default: the message on stderr and Exit(3). If it returns, the
  // program is ended with Exit(3) all the same: no input can ever come.
  std::function<void()> on_script_end;
  // Virtual clock only: a timed wait (a page wait, a delay) that begins once every command of
  // the script has been carried out and its time has passed ends the program with status 3,
  // so that a run that never waits for a key cannot go on for ever. The real clock goes on.
  bool end_after_script = false;
};

class HeadlessHost final : public machine::Host {
 public:
  explicit HeadlessHost(Script script, HeadlessOptions options = {});
  ~HeadlessHost() override;
  // From script text, as a test or tool builds one; nullptr with *error when it is bad.
  static std::unique_ptr<HeadlessHost> FromText(std::string_view text, const std::string& name,
                                                HeadlessOptions options, ScriptError* error);

  bool HasDisplay() override { return true; }
  int64_t NowMs() override;
  int64_t WallMs() override;
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override;
  void WaitForInput() override;
  void Poll() override;
  void PollBusy() override;
  void Bell() override { ++bells_; }
  void Wake() override;
  // 4 once a shot or text dump of the script could not be written: a scripted test that lost
  // its picture must not pass for one that ran.
  int FinalStatus(int status) override { return pictures_lost_ ? kPictureLostStatus : status; }
  static constexpr int kPictureLostStatus = 4;

  // The screen as it stands now, taken at once (the page renderer's shots).
  bool Shot(const std::string& path, std::string* error = nullptr);

  int bells() const { return bells_; }

 private:
  // Delivers the events due by now in script order. A shot or text dump that comes after an
  // input delivered in the same call waits for the next call, so that the program has looked
  // at that input first. with_pictures false (Poll) stops at the first picture.
  void Deliver(bool with_pictures);
  void TakePicture(const ScriptEvent& event);
  void AdvanceTo(int64_t ms);  // virtual: moves the clock; real: sleeps until then
  bool InputAhead() const;
  [[noreturn]] void EndOfScript();
  bool RunsPastScript() const;
  void CheckStop();
  void TakeRemote();
  // The remote services can still send keys: the script's end does not end the program.
  bool RemoteInput() const { return options_.clock == ClockKind::Real && machine::RemoteTurnSet(); }

  Script script_;
  HeadlessOptions options_;
  size_t next_ = 0;
  int64_t virtual_ms_ = 0;
  int64_t real_origin_ns_ = 0;
  int64_t epoch_ms_ = 0;
  int bells_ = 0;
  bool pictures_lost_ = false;
  // Per call of WaitUntil / WaitForInput / Poll:
  bool delivered_input_ = false;
  bool held_back_ = false;  // a picture waits for the next call
  int polls_without_wait_ = 0;
  int wake_fd_ = -1;  // an eventfd that Wake writes and the real clock's sleep watches
};

}  // namespace hosts::headless
