// The remote module's entry: the web console and the fleet link behind the table of
// remote/module.h. Everything here works on the board link it is handed; nothing reaches for
// the process's own link (remote::Link), which is the executable's.
#include <memory>
#include <optional>
#include <utility>

#include "remote/fleet/board_sink.h"
#include "remote/fleet/fleet_config.h"
#include "remote/fleet/fleet_link.h"
#include "remote/module.h"
#include "remote/web/console.h"

namespace remote {
namespace {

class Console final : public RunningConsole {
 public:
  explicit Console(std::unique_ptr<web::WebConsole> console) : console_(std::move(console)) {}
  uint16_t Port() const override { return console_->Port(); }

 private:
  std::unique_ptr<web::WebConsole> console_;
};

// The sink before the link that calls it: the link's threads end (in its destructor) while
// the sink still stands.
class Fleet final : public RunningFleet {
 public:
  Fleet(fleet::FleetConfig config, BoardLink& link, std::string alert_file)
      : sink_(link, std::move(alert_file)), link_(std::move(config), link, sink_) {}
  bool Start(std::string* error) { return link_.Start(error); }
  void Stop() override { link_.Stop(); }

 private:
  fleet::BoardSink sink_;
  fleet::FleetLink link_;
};

std::unique_ptr<RunningConsole> StartWeb(web::ConsoleConfig config, BoardLink& link,
                                         std::string* error) {
  std::unique_ptr<web::WebConsole> console = web::WebConsole::Start(std::move(config), link, error);
  if (!console) return nullptr;
  return std::make_unique<Console>(std::move(console));
}

std::unique_ptr<RunningFleet> StartFleet(const FleetOptions& options, BoardLink& link,
                                         std::string* error) {
  std::optional<fleet::FleetConfig> config =
      fleet::MakeFleetConfig(options.url, options.board_id, options.auth_file, error);
  if (!config) return nullptr;
  auto running = std::make_unique<Fleet>(std::move(*config), link, options.alert_file);
  if (!running->Start(error)) return nullptr;
  return running;
}

constexpr RemoteModule kTable{kRemoteModuleVersion, &StartWeb, &StartFleet};

}  // namespace
}  // namespace remote

extern "C" __attribute__((visibility("default"))) const remote::RemoteModule*
kovane_remote_module() {
  return &remote::kTable;
}
