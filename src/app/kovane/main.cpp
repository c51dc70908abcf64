// The program's entry: the command line, the host that presents the machine, then the system.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/kovane/board/remote.h"
#include "system/console/dispatch.h"
#include "app/kovane/fleet_start.h"
#include "app/kovane/options.h"
#include "system/schedule/board_schedule.h"
#include "system/startup/startup.h"
#include "formats/key_names.h"
#include "machine/dosfs/files.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "hosts/stop_signals.h"
#include "machine/machine.h"
#include "hosts/nodisplay.h"
#include "hosts/window_loader.h"

namespace {

std::unique_ptr<machine::Host> MakeHeadless(const app::kovane::Options& options) {
  namespace hl = hosts::headless;
  hl::Script script;
  if (!options.script.empty()) {
    hl::ScriptError error;
    if (!hl::LoadScript(options.script, &script, &error)) {
      std::fprintf(stderr, "%s\n", error.Message().c_str());
      return nullptr;
    }
  }
  hl::HeadlessOptions host_options;
  host_options.clock = options.clock == app::kovane::ClockChoice::Real ? hl::ClockKind::Real
                                                                       : hl::ClockKind::Virtual;
  host_options.start_epoch_ms = options.start_epoch_ms;
  host_options.end_after_script = true;
  return std::make_unique<hl::HeadlessHost>(std::move(script), std::move(host_options));
}

std::unique_ptr<machine::Host> MakeWindow(const app::kovane::Options& options) {
  machine::WindowOptions sdl;
  sdl.scale = options.scale;
  sdl.fullscreen = options.fullscreen;
  sdl.rotate = options.rotate;
  std::string why;
  std::unique_ptr<machine::Host> host = hosts::LoadWindowHost(sdl, &why);
  if (!host && !why.empty())
    std::fprintf(stderr, "kovane: cannot load the window module: %s\n", why.c_str());
  return host ? std::move(host) : hosts::MakeNoDisplayHost();
}

// An unattended board has nobody to pass the title screen and choose Run: put those keys
// (any key, then C and Enter in the main menu) in the keyboard buffer before start-up, exactly
// as an operator would type them. From there the dispatcher keeps the board running (see
// SetAutorun).
void QueueAutorunKeys() {
  const auto enter = static_cast<uint16_t>(formats::KeyCodeOfName("Enter"));
  for (const uint16_t key : {enter, formats::KeyCodeOfByte('C'), enter})
    machine::machine.kbd.queue.Offer(key);
}

}  // namespace

int main(int argc, char** argv) {
  app::kovane::Options options;
  std::string error;
  switch (app::kovane::ParseOptions(argc, argv, &options, &error)) {
    case app::kovane::ParseOutcome::Help:
      std::fputs(app::kovane::UsageText().c_str(), stdout);
      return 0;
    case app::kovane::ParseOutcome::Version:
      std::fputs(app::kovane::VersionText().c_str(), stdout);
      return 0;
    case app::kovane::ParseOutcome::Error:
      std::fprintf(stderr, "kovane: %s\n%s", error.c_str(), app::kovane::UsageText().c_str());
      return 2;
    case app::kovane::ParseOutcome::Run: break;
  }
  if (!options.headless &&
      (!options.script.empty() || options.clock != app::kovane::ClockChoice::Default))
    std::fputs("kovane: --script and --clock apply with --headless only\n", stderr);
  for (const auto& [letter, directory] : options.drives) machine::MapDrive(letter, directory);
  if (!options.schedule.empty()) {
    // Read before anything starts, so that a bad line is refused at once, not on the board. An
    // unattended board is started again by its unit whenever it ends: refusing there would keep
    // it dark for good, so it runs with no rule in force until the file is mended.
    const std::string programme = options.positional.empty() ? "" : options.positional[0];
    const sys::BadScheduleAtStart bad =
        options.autorun ? sys::BadScheduleAtStart::RunWithNoRule : sys::BadScheduleAtStart::Refuse;
    if (!sys::UseSchedule(options.schedule, programme, &error, bad)) {
      if (!options.autorun) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      std::fprintf(stderr, "%s; no rule is in force until the file is mended\n", error.c_str());
    }
  }
  if (!options.alert.empty()) sys::UseAlert(options.alert);

  // Before the window opens, so that a stop signal that comes while it opens is heeded at the
  // first wait instead of killing the process.
  hosts::InstallStopSignals();
  // The host lives until the process ends: machine::Exit ends it from inside the system's
  // waits, never by returning here.
  static std::unique_ptr<machine::Host> host;
  host = options.headless ? MakeHeadless(options) : MakeWindow(options);
  if (!host) return 2;  // a bad script, already reported
  machine::SetHost(host.get());
  if (!app::kovane::board::StartRemote(options, &error) ||
      !app::kovane::JoinFleet(options, &error)) {
    std::fprintf(stderr, "kovane: %s\n", error.c_str());
    return 2;
  }
  if (options.autorun) {
    QueueAutorunKeys();
    sys::SetAutorun(true);
  }

  std::vector<const char*> words;
  for (const std::string& word : options.positional) words.push_back(word.c_str());
  words.push_back(nullptr);
  const int status = sys::RunSystem(static_cast<int>(options.positional.size()), words.data());
  machine::Exit(status);
}
