// Start-up with the binding rules, and the router that walks the table of routes (routes.h).
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "formats/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/listen_address.h"
#include "remote/web/names.h"
#include "remote/web/routes.h"

namespace remote::web {
namespace {

// The path's parts after the leading slash, each percent-decoded; nothing when a part decodes to
// something no part may hold (a slash, a backslash, NUL) or is malformed.
std::optional<std::vector<std::string>> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    std::optional<std::string> part =
        PercentDecode(std::string_view(path).substr(start, end - start));
    if (!part || part->find_first_of("/\\") != std::string::npos) return std::nullopt;
    parts.push_back(std::move(*part));
    start = end + 1;
  }
  return parts;
}

std::string RealFolder(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool ReadPem(const std::string& path, std::string* out, std::string* error) {
  if (formats::ReadFile(path, 1 << 20, out) != formats::FileResult::Ok) {
    *error = path + ": cannot read";
    return false;
  }
  return true;
}

}  // namespace

Response JsonResponse(int status, const nlohmann::json& body) {
  return Response{status,
                  "application/json",
                  body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  {},
                  {}};
}

Response ErrorResponse(int status, std::string_view code, const std::string& message,
                       nlohmann::json values) {
  if (!values.is_object()) values = nlohmann::json::object();
  values["error"] = code;
  values["message"] = message;
  return JsonResponse(status, values);
}

std::optional<nlohmann::json> ParseJson(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

WebConsole::Impl::Impl(ConsoleConfig c, BoardLink& l)
    : config(std::move(c)),
      link(l),
      sessions(config.session_idle),
      events(std::make_unique<EventHub>(
          link, [this](const Snapshot& snapshot) { return StatusBody(snapshot); })) {}

void WebConsole::Impl::Log(const std::string& line) const {
  if (config.log) {
    config.log(line);
  } else {
    std::fprintf(stderr, "kovane web: %s\n", line.c_str());
  }
}

Response WebConsole::Impl::Handle(const Request& request) {
  if (!HostAnswered(request.Header("host"), listen, config.host_names))
    return ErrorResponse(403, "wrong_host",
                         "this console does not answer to this host name (give it with "
                         "--web-host)");
  const std::optional<std::vector<std::string>> parts = SplitPath(request.path);
  if (!parts || parts->empty()) return ErrorResponse(400, "bad_path", "bad path");
  const PathRoutes path = RoutesOfPath(*parts);
  if (path.routes.empty())
    return path.slash_in_name ? ErrorResponse(400, "bad_file_name", "bad file name")
                              : ErrorResponse(404, "no_such_path", "no such path");
  const Route* route = RouteOfMethod(path, request.method);
  const bool anyone = route ? route->access == Access::Anyone
                            : std::ranges::all_of(path.routes, [](const Route* r) {
                                return r->access == Access::Anyone;
                              });
  Caller caller;
  if (!anyone) {
    Response refusal;
    std::optional<Caller> identified = Identify(request, &refusal);
    if (!identified) return refusal;
    caller = std::move(*identified);
  }
  // Who may not call a path learns no more than that the method is not served there.
  if (!route) {
    std::string allowed;
    for (const Route* r : path.routes)
      allowed += (allowed.empty() ? "" : ", ") + std::string(r->method);
    Response r = ErrorResponse(405, "method_not_allowed",
                               "method not allowed here; only " + allowed, {{"allowed", allowed}});
    r.headers.emplace_back("Allow", allowed);
    return r;
  }
  if (route->access == Access::Operator && caller.role != Role::Operator)
    return ErrorResponse(403, "operators_only", "operators only");
  if (route->guard != Guard::None && !SameOrigin(request))
    return ErrorResponse(403, "foreign_origin", "foreign origin");
  if (route->guard == Guard::Token) {
    const std::string csrf = request.Header("x-csrf-token");
    if (!caller.session || csrf.size() != caller.session->csrf.size() ||
        sodium_memcmp(csrf.data(), caller.session->csrf.data(), csrf.size()) != 0)
      return ErrorResponse(403, "bad_csrf", "missing or wrong CSRF token");
  }
  if (std::string_view(route->path).ends_with("{name}") &&
      (!ValidName(path.name) || Reserved(path.name)))
    return ErrorResponse(400, "bad_file_name", "bad file name");
  return route->handler(*this, Call{request, caller, path.name});
}

WebConsole::WebConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebConsole::~WebConsole() {
  impl_->events.reset();
  impl_->server.reset();
}
uint16_t WebConsole::Port() const { return impl_->server->Port(); }

std::unique_ptr<WebConsole> WebConsole::Start(ConsoleConfig config, BoardLink& link,
                                              std::string* error) {
  if (sodium_init() < 0) {
    *error = "libsodium cannot start";
    return nullptr;
  }
  ListenAddress address;
  if (!ParseListen(config.listen, &address, error)) return nullptr;
  auto impl = std::make_unique<Impl>(std::move(config), link);
  ConsoleConfig& c = impl->config;
  impl->listen = address;
  for (std::string& name : c.host_names) name = HostName(name);
  impl->open = c.users_file.empty();
  if (impl->open && !address.loopback) {
    *error = "a web address other than loopback needs a users file (--web-users)";
    return nullptr;
  }
  if (c.cert_file.empty() != c.key_file.empty()) {
    *error = "HTTPS needs both --web-cert and --web-key";
    return nullptr;
  }
  const std::string folder = RealFolder(c.board_folder);
  if (folder.empty()) {
    *error = c.board_folder + ": no such folder";
    return nullptr;
  }
  c.board_folder = folder;
  if (!impl->open && !impl->ReloadUsers(error)) return nullptr;
  impl->dummy_hash = HashPassword(RandomHex(16));
  impl->GuardFiles();

  HttpOptions options;
  options.address = address.address;
  impl->tls = options.tls = !c.cert_file.empty();
  if (options.tls && (!ReadPem(c.cert_file, &options.cert_pem, error) ||
                      !ReadPem(c.key_file, &options.key_pem, error)))
    return nullptr;
  if (impl->open) options.accept = [](const sockaddr* peer) { return IsLoopback(peer); };
  // What a new log-in takes: the page and the log-in itself.
  options.login_request = [](const std::string& method, const std::string& path) {
    return AnyoneMayCall(method, path);
  };
  Impl* raw = impl.get();
  impl->server = HttpServer::Start(
      options, [raw](const Request& r) { return raw->Handle(r); }, error);
  if (!impl->server) return nullptr;
  if (!address.loopback && !options.tls)
    impl->Log(
        "warning: serving HTTP without TLS on " + c.listen +
        ": passwords and sessions cross the network in the clear (give --web-cert and --web-key)");
  return std::unique_ptr<WebConsole>(new WebConsole(std::move(impl)));
}

}  // namespace remote::web
