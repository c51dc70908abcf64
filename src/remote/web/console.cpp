// Start-up with the binding rules, and the router that walks the table of routes (routes.h).
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "formats/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/listen_address.h"
#include "remote/web/names.h"
#include "remote/web/routes.h"

namespace remote::web {
namespace {

// Empty when realpath fails, which Start reports as a missing folder; the resolved path itself is
// not kept.
std::string RealFolder(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// The gate reads config, not c, which has been moved from by then; this works because Impl
// declares config before gate. The callbacks hold this, so an Impl must stay at the address where
// it was built.
WebConsole::Impl::Impl(ConsoleConfig c, BoardLink& l)
    : config(std::move(c)),
      link(l),
      gate(GateConfig{config.listen, config.users_file, config.host_names, config.cert_file,
                      config.key_file, config.session_idle,
                      [this](const std::string& line) { Log(line); }}),
      events(std::make_unique<EventHub>(
          link, [this](const Snapshot& snapshot) { return StatusBody(snapshot); })) {}

void WebConsole::Impl::Log(const std::string& line) const {
  if (config.log) {
    config.log(line);
  } else {
    std::fprintf(stderr, "kovane web: %s\n", line.c_str());
  }
}

// What the gate does not admit is answered with its refusal. For a route ending in {name} the name
// is checked before the handler runs, so that handler sees only a valid, unreserved one.
Response WebConsole::Impl::Handle(const Request& request) {
  Gate::Admitted admitted = gate.Admit(
      request, [](const std::vector<std::string>& parts) { return RoutesOfPath(parts); });
  if (!admitted.route) return std::move(admitted.refusal);
  if (std::string_view(admitted.route->path).ends_with("{name}") &&
      (!ValidName(admitted.name) || Reserved(admitted.name)))
    return ErrorResponse(400, "bad_file_name", "bad file name");
  // The gate found the route in this console's own table.
  const Route* route = static_cast<const Route*>(admitted.route);
  return route->handler(*this, Call{request, admitted.caller, admitted.name, admitted.names});
}

WebConsole::WebConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The streams end and their thread is joined while the server still stands. Left to themselves,
// the members would go in reverse order of declaration, the server first.
WebConsole::~WebConsole() {
  impl_->events.reset();
  impl_->server.reset();
}
// Start returns a console only once its server runs, so server is set here.
uint16_t WebConsole::Port() const { return impl_->server->Port(); }

std::unique_ptr<WebConsole> WebConsole::Start(ConsoleConfig config, BoardLink& link,
                                              std::string* error) {
  if (sodium_init() < 0) {
    *error = "libsodium cannot start";
    return nullptr;
  }
  // The configuration moves into the Impl here; from now on c below is the one to read and change.
  auto impl = std::make_unique<Impl>(std::move(config), link);
  ConsoleConfig& c = impl->config;
  if (!impl->gate.Configure(error)) return nullptr;
  if (RealFolder(c.board_folder).empty()) {
    *error = c.board_folder + ": no such folder";
    return nullptr;
  }
  // Kept as given, not resolved: each request follows it (FilesNow). Absolute, so that it
  // names the same folder whatever the process's working folder becomes.
  std::error_code ignored;
  c.board_folder = std::filesystem::absolute(c.board_folder, ignored).lexically_normal().string();
  // Must come before the server starts, since Reserved relies on the protected files from the
  // first request.
  impl->GuardFiles();

  HttpOptions options;
  if (!impl->gate.ServerOptions(Routes(), &options, error)) return nullptr;
  // The plain pointer stays good when impl is moved into the WebConsole: the unique_ptr moves, the
  // Impl does not.
  Impl* raw = impl.get();
  impl->server = HttpServer::Start(
      options, [raw](const Request& r) { return raw->Handle(r); }, error);
  if (!impl->server) return nullptr;
  impl->gate.Started();
  return std::unique_ptr<WebConsole>(new WebConsole(std::move(impl)));
}

}  // namespace remote::web
