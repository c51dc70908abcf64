// The fleet link of the board.
#include "app/kovane/fleet_start.h"

#include <cstdlib>
#include <memory>

#include "app/kovane/remote_module.h"
#include "remote/board_link.h"
#include "remote/module.h"

namespace app::kovane {
namespace {

// The link lives until the process ends (machine::Exit ends it from inside the system's
// waits), so it is kept here rather than on main's stack.
std::unique_ptr<remote::RunningFleet>& TheFleet() {
  static std::unique_ptr<remote::RunningFleet> fleet;
  return fleet;
}

// At exit, after the host's shutdown: the link says it goes offline in order (online 0) and
// its threads end while the board link they use still stands.
void StopFleet() {
  if (TheFleet()) TheFleet()->Stop();
}

}  // namespace

bool JoinFleet(const Options& options, std::string* error) {
  if (options.mqtt_url.empty()) return true;
  if (options.headless && options.clock != ClockChoice::Real) {
    *error = "--mqtt needs a clock that waits: with --headless, add --clock real";
    return false;
  }
  const remote::RemoteModule* module = RemoteModule(error);
  if (!module) {
    *error = "--mqtt: " + *error;
    return false;
  }
  const remote::FleetOptions fleet{options.mqtt_url, options.board_id, options.mqtt_auth,
                                   options.alert};
  TheFleet() = module->start_fleet(fleet, remote::Link(), error);
  if (!TheFleet()) return false;
  std::atexit(&StopFleet);
  return true;
}

}  // namespace app::kovane
