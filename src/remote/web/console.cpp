// Start-up with the binding rules, and the router: who may do what on which path.
#include <sodium.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "remote/commands.h"
#include "formats/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/listen_address.h"
#include "remote/web/names.h"

namespace remote::web {
namespace {

bool ChangesState(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "DELETE";
}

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

Response StaticFile(const char* body, const char* type) { return Response{200, type, body, {}}; }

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
                  {}};
}

Response ErrorResponse(int status, const std::string& message) {
  return JsonResponse(status, {{"error", message}});
}

std::optional<nlohmann::json> ParseJson(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

WebConsole::Impl::Impl(ConsoleConfig c, BoardLink& l)
    : config(std::move(c)), link(l), sessions(config.session_idle) {}

void WebConsole::Impl::Log(const std::string& line) const {
  if (config.log) {
    config.log(line);
  } else {
    std::fprintf(stderr, "kovane web: %s\n", line.c_str());
  }
}

Response WebConsole::Impl::Handle(const Request& request) {
  if (!HostAnswered(request.Header("host"), listen, config.host_names))
    return ErrorResponse(403,
                         "bảng tin không trả lời tên máy này (thêm bằng --web-host) / this "
                         "console does not answer to this host name (give it with --web-host)");
  const std::optional<std::vector<std::string>> parts = SplitPath(request.path);
  if (!parts || parts->empty()) return ErrorResponse(400, "bad path");
  const std::vector<std::string>& p = *parts;
  const std::string& m = request.method;
  const bool api = p[0] == "api";
  const std::string where = api && p.size() > 1 ? p[1] : "";

  if (m == "GET" && p.size() == 1) {
    if (p[0].empty()) return StaticFile(kIndexHtml, "text/html; charset=utf-8");
    if (p[0] == "app.js") return StaticFile(kAppJs, "text/javascript; charset=utf-8");
    if (p[0] == "app.css") return StaticFile(kAppCss, "text/css; charset=utf-8");
  }
  if (p.size() == 1 && p[0] == "login" && m == "POST") {
    if (!SameOrigin(request)) return ErrorResponse(403, "foreign origin");
    return Login(request);
  }
  const bool known =
      (p.size() == 1 && p[0] == "logout") ||
      (api && p.size() == 2 &&
       (where == "session" || where == "status" || where == "screen.png" || where == "keys" ||
        where == "files" || where == "schedule" || where == "alert" || where == "journal" ||
        where == "preview" || where == "preview.png")) ||
      (api && p.size() == 3 &&
       (ActionByPath(where + "/" + p[2]) || where == "news" || where == "programmes" ||
        where == "settings"));
  if (!known) {
    // A name with a slash in it reads as more parts.
    if (api && p.size() > 3 && (where == "news" || where == "programmes" || where == "settings"))
      return ErrorResponse(400, "bad file name");
    return ErrorResponse(404, "no such path");
  }

  Response refusal;
  const std::optional<Caller> caller = Identify(request, &refusal);
  if (!caller) return refusal;
  const bool viewer_path =
      m == "GET" && (where == "session" || where == "status" || where == "screen.png" ||
                     where == "files" || where == "journal");
  const Role needed = viewer_path || p[0] == "logout" ? Role::Viewer : Role::Operator;
  if (needed == Role::Operator && caller->role != Role::Operator)
    return ErrorResponse(403, "operators only");
  if (ChangesState(m)) {
    if (!SameOrigin(request)) return ErrorResponse(403, "foreign origin");
    const std::string csrf = request.Header("x-csrf-token");
    if (!caller->session || csrf.size() != caller->session->csrf.size() ||
        sodium_memcmp(csrf.data(), caller->session->csrf.data(), csrf.size()) != 0)
      return ErrorResponse(403, "missing or wrong CSRF token");
  }

  if (p[0] == "logout")
    return m == "POST" ? Logout(request, *caller) : ErrorResponse(405, "POST only");
  if (where == "news" || where == "programmes" || where == "settings") {
    if (!ValidName(p[2]) || Reserved(p[2])) return ErrorResponse(400, "bad file name");
    if (where == "settings") return Settings(request, p[2]);
    return where == "news" ? News(request, p[2]) : Programme(request, p[2]);
  }
  if (where == "schedule") return Schedule(request);
  if (where == "alert") return Alert(request);
  if (m == "GET") {
    if (where == "session") return SessionInfo(*caller);
    if (where == "status") return Status();
    if (where == "screen.png") return Screen(request);
    if (where == "files") return Files();
    if (where == "journal") return Journal(request);
    if (where == "preview.png") return PreviewPicture(*caller);
  }
  if (m == "POST") {
    if (where == "keys") return Keys(request);
    if (where == "preview") return Preview(request, *caller);
    if (where == "run" || where == "page") return RunAction(where + "/" + p[2]);
  }
  return ErrorResponse(405, "method not allowed here");
}

WebConsole::WebConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebConsole::~WebConsole() { impl_->server.reset(); }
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
    return (method == "GET" && (path == "/" || path == "/app.js" || path == "/app.css")) ||
           (method == "POST" && path == "/login");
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
