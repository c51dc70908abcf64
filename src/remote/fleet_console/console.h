// The fleet console: a web console for every board on the broker, on the board console's gate
// (remote/web/gate.h: the same users file, roles, sessions, CSRF, Origin and Host checks, CSP,
// TLS and limits). It talks to the broker only, and holds nothing that a restart loses: what
// it shows comes back from the retained topics.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "remote/board_status.h"
#include "remote/fleet_console/broker_link.h"
#include "remote/web/console.h"
#include "remote/web/gate.h"

namespace remote::fleet_console {

struct FleetConsoleConfig {
  web::GateConfig web;
  BrokerOptions broker;
  std::string groups_file;     // empty: no groups but "all"
  std::string content_dir;     // empty: no content routes
  std::string mqtt_auth_file;  // the broker credentials file: it and what it names never served
  std::string db_file;         // empty: the proof-of-play store is off
  std::string version;         // the program's version, for /api/fleet
  std::function<void(const std::string&)> log;  // one line of the log; unset: standard error
  // Draws code-page text as a board shows it, with the board's own renderer (the program gives
  // it), under the names given (a news file's, or the alert's). settings: a board's, when one
  // is known. False with a reason when it cannot. Unset: the previews answer 501.
  std::function<bool(const std::string& codepage_text, const std::optional<BoardSettings>& settings,
                     const web::PreviewNames& names, web::PreviewPages* pages, std::string* error)>
      preview;
};

class FleetConsole {
 public:
  // Checks the configuration (binding rules, users file, certificate, groups file), starts
  // serving and starts the broker link (which reaches the broker in its own time).
  static std::unique_ptr<FleetConsole> Start(FleetConsoleConfig config, std::string* error);
  ~FleetConsole();
  uint16_t Port() const;

  struct Impl;

 private:
  explicit FleetConsole(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace remote::fleet_console
