// The fleet link of the board.
#include "app/kovane/fleet_start.h"

#include <utility>

#include "app/kovane/linked_host.h"
#include "remote/board_link.h"
#include "remote/fleet/board_sink.h"
#include "remote/fleet/fleet_link.h"

namespace kovane {
namespace {

// The link, its sink and its host live until the process ends (platform::Exit), so they are
// kept here rather than on main's stack.
struct Fleet {
  Fleet(fleet::FleetConfig config, std::string alert_file)
      : sink(remote::Link(), std::move(alert_file)),
        link(std::move(config), remote::Link(), sink) {}
  fleet::BoardSink sink;
  fleet::FleetLink link;
};

}  // namespace

std::unique_ptr<platform::Host> JoinFleet(const Options& options,
                                          std::unique_ptr<platform::Host> host,
                                          std::string* error) {
  if (options.mqtt_url.empty()) return host;
  if (options.headless && options.clock != ClockChoice::Real) {
    *error = "--mqtt needs a clock that waits: with --headless, add --clock real";
    return nullptr;
  }
  std::optional<fleet::FleetConfig> config =
      fleet::MakeFleetConfig(options.mqtt_url, options.board_id, options.mqtt_auth, error);
  if (!config) return nullptr;
  static std::unique_ptr<Fleet> fleet_;
  fleet_ = std::make_unique<Fleet>(std::move(*config), options.alert_file);
  // The host carries the link before the first status can be asked for.
  auto linked =
      std::make_unique<LinkedHost>(std::move(host), remote::Link(), [] { fleet_->link.Stop(); });
  if (!fleet_->link.Start(error)) return nullptr;
  return linked;
}

}  // namespace kovane
