// The fleet link of the board.
#include "app/kovane/fleet_start.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "remote/board_link.h"
#include "remote/fleet/board_sink.h"
#include "remote/fleet/fleet_link.h"

namespace kovane {
namespace {

// The link and its sink live until the process ends (platform::Exit ends it from inside the
// system's waits), so they are kept here rather than on main's stack.
struct Fleet {
  Fleet(fleet::FleetConfig config, std::string alert_file)
      : sink(remote::Link(), std::move(alert_file)),
        link(std::move(config), remote::Link(), sink) {}
  fleet::BoardSink sink;
  fleet::FleetLink link;
};

std::unique_ptr<Fleet>& TheFleet() {
  static std::unique_ptr<Fleet> fleet;
  return fleet;
}

// At exit, after the host's shutdown: the link says it goes offline in order (online 0) and
// its threads end while the board link they use still stands.
void StopFleet() {
  if (TheFleet()) TheFleet()->link.Stop();
}

}  // namespace

bool JoinFleet(const Options& options, std::string* error) {
  if (options.mqtt_url.empty()) return true;
  if (options.headless && options.clock != ClockChoice::Real) {
    *error = "--mqtt needs a clock that waits: with --headless, add --clock real";
    return false;
  }
  std::optional<fleet::FleetConfig> config =
      fleet::MakeFleetConfig(options.mqtt_url, options.board_id, options.mqtt_auth, error);
  if (!config) return false;
  TheFleet() = std::make_unique<Fleet>(std::move(*config), options.alert);
  std::atexit(&StopFleet);
  return TheFleet()->link.Start(error);
}

}  // namespace kovane
