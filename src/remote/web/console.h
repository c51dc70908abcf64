// The web console: an HTTP(S) server on threads of its own that shows the board's published
// snapshot, presses keys through the board link and edits the files of the board's folder.
// It never touches the system's state. Nothing is open by default: without a users file it
// serves loopback only, read-only.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/board_link.h"

namespace remote::web {

// The pages of a previewed text: how many the board would show, and the PNGs of the first
// kMostKept of them.
struct PreviewPages {
  static constexpr size_t kMostKept = 100;
  int count = 0;
  std::vector<std::string> pngs;
  bool complete = true;  // false: the text was too long to render whole; count is of its start
};

// The names a preview's control board shows, as the board will: the news file's (or the
// alert's, which the board names itself) and the programme's, each one valid file name
// (names.h).
struct PreviewNames {
  std::string news;  // empty with alert
  bool alert = false;
  std::string programme;
};

struct ConsoleConfig {
  std::string
      listen;  // "ADDR:PORT" ("127.0.0.1:8080", "[::1]:8080", "0.0.0.0:8443"); port 0 picks one
  std::string users_file;  // empty: loopback only, read-only, no log-in
  // Host names it answers to beside localhost and its own address (a board's name in the
  // office's DNS, the address a router forwards from).
  std::vector<std::string> host_names;
  std::string cert_file, key_file;  // PEM; both or neither; with them HTTPS only
  std::string board_folder;         // the folder of the programme, news and settings files
  std::string schedule_file, alert_file, journal_file;  // empty: not offered
  // The fleet link's credentials file: it and the files it names are never served.
  std::string mqtt_auth_file;
  std::chrono::seconds session_idle{30 * 60};
  // Renders the pages of code-page news text as PNGs, as the board would show them under the
  // names given; false with a reason when it cannot. Unset: no preview.
  std::function<bool(const std::string& codepage_text, const PreviewNames& names,
                     PreviewPages* pages, std::string* error)>
      preview;
  // One line of the console's log (never a password or token). Unset: standard error.
  std::function<void(const std::string&)> log;
};

class WebConsole {
 public:
  // Checks the configuration (binding rules, users file, certificate) and starts serving.
  static std::unique_ptr<WebConsole> Start(ConsoleConfig config, BoardLink& link,
                                           std::string* error);
  ~WebConsole();
  uint16_t Port() const;

  struct Impl;

 private:
  explicit WebConsole(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace remote::web
