// The web console and the fleet link live in a module (kovane-remote.so) that the board opens
// only for --web or --mqtt, so that a board without them maps none of their libraries (HTTP,
// TLS, crypto, MQTT). The executable keeps the board link and hands it to the module, which
// keeps no state of its own about the board: every service it starts works through the link
// it was given, and the console's callbacks (preview, log) run the executable's code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "remote/board_link.h"
#include "remote/web/console.h"

namespace remote {

// A started web console; destroying it stops it.
class RunningConsole {
 public:
  virtual ~RunningConsole() = default;
  virtual uint16_t Port() const = 0;
};

// A started fleet link; Stop says the board goes offline and joins its threads, at most once.
class RunningFleet {
 public:
  virtual ~RunningFleet() = default;
  virtual void Stop() = 0;
};

// The board's --mqtt, --board-id, --mqtt-auth and --alert, as given.
struct FleetOptions {
  std::string url, board_id, auth_file, alert_file;
};

// Raised whenever this table or a type it passes changes, so that a module from another build
// is refused rather than called.
inline constexpr uint32_t kRemoteModuleVersion = 2;

struct RemoteModule {
  uint32_t version;
  // Checks the configuration and starts serving; nullptr with *error when it cannot.
  std::unique_ptr<RunningConsole> (*start_web)(web::ConsoleConfig config, BoardLink& link,
                                               std::string* error);
  // Reads the options (the broker, the board's name, the credentials file) and starts the link,
  // which returns before the broker is reached; nullptr with *error when the options cannot work.
  std::unique_ptr<RunningFleet> (*start_fleet)(const FleetOptions& options, BoardLink& link,
                                               std::string* error);
};

// The module's one exported symbol, an extern "C" function returning its table.
using RemoteModuleFn = const RemoteModule* (*)();
inline constexpr char kRemoteModuleEntry[] = "kovane_remote_module";
inline constexpr char kRemoteModuleFile[] = "kovane-remote.so";

}  // namespace remote
