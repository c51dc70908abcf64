// The gate: the binding rules, log-in, log-out, the caller of each request and the walk of a
// table of routes.
#include "remote/web/gate.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "formats/board_files.h"
#include "remote/web/listen_address.h"
#include "remote/web/names.h"

namespace remote::web {
namespace {

// Decides which requests reach the console's routes and who is making them. Startup runs in order:
// Configure fills listen and open, Prepare relies on both and sets tls, and Started warns from the
// result. For each request Admit checks host, path, caller, method, role and guard, then hands
// back a route or a refusal. Login creates sessions bound to the user's password hash, and
// Identify holds them against the users file as it now stands. The users read from that file are
// shared between requests under users_mutex.
constexpr const char* kCookie = "kovane_session";

// The session token of the Cookie header, empty when there is none.
std::string CookieToken(const std::string& header) {
  size_t at = 0;
  const std::string key = std::string(kCookie) + "=";
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    // find gives npos for the last pair, and min turns that into the header's end.
    const size_t end = std::min(header.find(';', at), header.size());
    // Compares at the start of a pair, so a cookie whose name merely ends in the key does not
    // match. In "a=1; kovane_session=T" the walk goes from 0 to 3, skips to 5 and returns "T". The
    // key holds no ';', so a match lies wholly before end and the length cannot go below zero.
    if (header.compare(at, key.size(), key) == 0)
      return header.substr(at + key.size(), end - at - key.size());
    at = end;
  }
  return {};
}

std::string SessionCookie(const std::string& token, bool tls, bool expire) {
  std::string cookie = std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
  // Only with TLS, as browsers do not send a Secure cookie back over plain HTTP and the log-in
  // would not hold.
  if (tls) cookie += "; Secure";
  // Makes the browser drop the cookie; the name and path must equal those set at log-in for it to
  // hit the same one.
  if (expire) cookie += "; Max-Age=0";
  return cookie;
}

bool ReadPem(const std::string& path, std::string* out, std::string* error) {
  if (formats::ReadFile(path, 1 << 20, out) != formats::FileResult::Ok) {
    *error = path + ": cannot read";
    return false;
  }
  return true;
}

}  // namespace

// sessions is built from the member config, as c has been moved from; config must therefore be
// declared before sessions in the class.
Gate::Gate(GateConfig c) : config(std::move(c)), sessions(config.session_idle) {
  // Gives the other methods a log they can call without testing it.
  if (!config.log)
    config.log = [](const std::string& line) {
      std::fprintf(stderr, "kovane web: %s\n", line.c_str());
    };
}

bool Gate::Configure(std::string* error) {
  if (!ParseListen(config.listen, &listen, error)) return false;
  for (std::string& name : config.host_names) name = HostName(name);
  // Without a users file nobody logs in, which is why the next test ties this mode to a loopback
  // address.
  open = config.users_file.empty();
  if (open && !listen.loopback) {
    *error = "a web address other than loopback needs a users file (--web-users)";
    return false;
  }
  // True when exactly one of the two is given; neither means plain HTTP, both mean HTTPS.
  if (config.cert_file.empty() != config.key_file.empty()) {
    *error = "HTTPS needs both --web-cert and --web-key";
    return false;
  }
  return true;
}

bool Gate::Prepare(HttpOptions* options, std::string* error) {
  // At startup an unreadable users file is fatal, since there is no earlier list to fall back on;
  // later RefreshUsers keeps the old one.
  if (!open && !ReloadUsers(error)) return false;
  // Login verifies against this hash when the name is unknown.
  dummy_hash = UnmatchableHash();
  options->address = listen.address;
  tls = options->tls = !config.cert_file.empty();
  if (options->tls && (!ReadPem(config.cert_file, &options->cert_pem, error) ||
                       !ReadPem(config.key_file, &options->key_pem, error)))
    return false;
  // Besides the loopback address it listens on, an open console also turns away peers that are not
  // loopback themselves.
  if (open) options->accept = [](const sockaddr* peer) { return IsLoopback(peer); };
  return true;
}

void Gate::Started() const {
  if (!listen.loopback && !tls)
    config.log(
        "warning: serving HTTP without TLS on " + config.listen +
        ": passwords and sessions cross the network in the clear (give --web-cert and --web-key)");
}

Gate::Admitted Gate::Admit(
    const Request& request,
    const std::function<PathRoutes(const std::vector<std::string>&)>& lookup) {
  Admitted a;
  if (!HostAnswered(request.Header("host"), listen, config.host_names)) {
    a.refusal = ErrorResponse(403, "wrong_host",
                              "this console does not answer to this host name (give it with "
                              "--web-host)");
    return a;
  }
  const std::optional<std::vector<std::string>> parts = SplitPath(request.path);
  if (!parts || parts->empty()) {
    a.refusal = ErrorResponse(400, "bad_path", "bad path");
    return a;
  }
  PathRoutes path = lookup(*parts);
  if (path.routes.empty()) {
    a.refusal = path.slash_in_name ? ErrorResponse(400, "bad_file_name", "bad file name")
                                   : ErrorResponse(404, "no_such_path", "no such path");
    return a;
  }
  const RouteHead* route = RouteOfMethod(path, request.method);
  // When the path does not serve the method, log-in is skipped only if all its routes are open to
  // anyone. With GET for anyone and PUT for operators, a DELETE without a session gets 401, not
  // the list of methods.
  const bool anyone = route ? route->access == Access::Anyone
                            : std::ranges::all_of(path.routes, [](const RouteHead* r) {
                                return r->access == Access::Anyone;
                              });
  if (!anyone) {
    // On failure Identify has already filled the refusal, so it is returned as it is.
    std::optional<Caller> identified = Identify(request, &a.refusal);
    if (!identified) return a;
    a.caller = std::move(*identified);
  }
  // Who may not call a path learns no more than that the method is not served there.
  if (!route) {
    std::string allowed;
    for (const RouteHead* r : path.routes)
      allowed += (allowed.empty() ? "" : ", ") + std::string(r->method);
    a.refusal = ErrorResponse(405, "method_not_allowed", "method not allowed here; only " + allowed,
                              {{"allowed", allowed}});
    // HTTP requires a 405 answer to name the methods that are served in this header.
    a.refusal.headers.emplace_back("Allow", allowed);
    return a;
  }
  if (route->access == Access::Operator && a.caller.role != Role::Operator) {
    a.refusal = ErrorResponse(403, "operators_only", "operators only");
    return a;
  }
  // Both kinds of guard need the same origin; Guard::Token asks for the session's token on top.
  if (route->guard != Guard::None && !SameOrigin(request)) {
    a.refusal = ErrorResponse(403, "foreign_origin", "foreign origin");
    return a;
  }
  if (route->guard == Guard::Token) {
    const std::string csrf = request.Header("x-csrf-token");
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // sides; it takes the same time wherever they differ. A caller without a session, as on an
    // open console, is refused here.
    if (!a.caller.session || csrf.size() != a.caller.session->csrf.size() ||
        sodium_memcmp(csrf.data(), a.caller.session->csrf.data(), csrf.size()) != 0) {
      a.refusal = ErrorResponse(403, "bad_csrf", "missing or wrong CSRF token");
      return a;
    }
  }
  a.route = route;
  a.name = std::move(path.name);
  a.names = std::move(path.names);
  return a;
}

bool Gate::SameOrigin(const Request& request) const {
  const std::string host = request.Header("host");
  const std::string origin = request.Header("origin");
  if (host.empty() || origin != (tls ? "https://" : "http://") + host) return false;
  // Without a users file nothing but loopback names may be the origin: a foreign name that a
  // rebinding resolver points at 127.0.0.1 is refused.
  return !open || HostIsLoopback(host);
}

std::optional<Caller> Gate::Identify(const Request& request, Response* refusal) {
  Caller caller;
  if (open) return caller;
  caller.token = CookieToken(request.Header("cookie"));
  if (!caller.token.empty()) caller.session = sessions.Touch(caller.token);
  // The users file as it stands decides, not the one read at log-in: a removed user, or one
  // whose password changed since, has no session any more, and a changed role applies at once.
  if (caller.session) {
    // Must run before RoleOf, which looks only at the users in memory. The reload may drop this
    // very session from the table; RoleOf then finds no match for the copy held here.
    RefreshUsers();
    const std::optional<Role> role = RoleOf(*caller.session);
    if (role) {
      caller.role = *role;
      return caller;
    }
    sessions.Remove(caller.token);
  }
  *refusal = ErrorResponse(401, "log_in_first", "log in first");
  return std::nullopt;
}

bool Gate::ReloadUsers(std::string* error) {
  struct stat st {};
  // Held to the end, so other threads see the old list or the new one. The mutex is not recursive:
  // RoleOf and FindUser lock it too and must not be called from here or from the lambda below.
  std::lock_guard<std::mutex> lock(users_mutex);
  const bool seen = stat(config.users_file.c_str(), &st) == 0;
  // Taken before the file is read, so a change during the read shows as a new stamp next time. The
  // inode catches a file replaced by renaming, the nanoseconds two edits within a second.
  const FileStamp stamp{st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
                        st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  if (seen && stamp == users_stamp && users_read) return true;
  std::vector<User> fresh;
  // Read into a separate list: on failure the users and the stamp stay as they were, and the next
  // call tries again.
  if (!LoadUsersFile(config.users_file, &fresh, error)) return false;
  users = std::move(fresh);
  users_stamp = stamp;
  users_read = true;
  // The hash serves as the credential: a user given a new password has a new hash, so sessions
  // made with the old one end, as do those of users no longer listed.
  const size_t ended = sessions.KeepOnly([this](const Session& session) {
    for (const User& u : users)
      if (u.name == session.user) return u.hash == session.credential;
    return false;
  });
  if (ended > 0)
    config.log(std::to_string(ended) +
               " session(s) ended: their user left the users file or has a new password");
  return true;
}

void Gate::RefreshUsers() {
  std::string error;
  // Called before the lock is taken, since ReloadUsers locks the same mutex itself.
  const bool ok = ReloadUsers(&error);
  std::lock_guard<std::mutex> lock(users_mutex);
  // Said once for each new fault, not on every request of every polling page.
  if (!ok && error != users_error) config.log(error + " (the users read before stay in force)");
  // Cleared on success, so the same fault is logged again if it returns after a good read.
  users_error = ok ? std::string() : error;
}

std::optional<Role> Gate::RoleOf(const Session& session) {
  std::lock_guard<std::mutex> lock(users_mutex);
  for (const User& u : users)
    if (u.name == session.user && u.hash == session.credential) return u.role;
  return std::nullopt;
}

// Returns a copy, so Login can go on using the user after the lock is released, even if the list
// is replaced meanwhile.
std::optional<User> Gate::FindUser(const std::string& name) {
  std::lock_guard<std::mutex> lock(users_mutex);
  for (const User& u : users)
    if (u.name == name) return u;
  return std::nullopt;
}

Response Gate::Login(const Request& request) {
  if (open)
    return ErrorResponse(400, "no_users_file",
                         "this console has no users file: it is read-only and needs no log-in");
  const std::optional<nlohmann::json> body = ParseJson(request.body);
  if (!body || !body->is_object() || !body->contains("name") || !(*body)["name"].is_string() ||
      !body->contains("password") || !(*body)["password"].is_string())
    return ErrorResponse(400, "bad_request", "expected {\"name\": ..., \"password\": ...}",
                         {{"expected", R"({"name": ..., "password": ...})"}});
  const std::string name = (*body)["name"].get<std::string>();
  const std::string password = (*body)["password"].get<std::string>();
  // A name no user can have is counted as one: the tables hold no name an attacker made up
  // beyond a user name's 64 bytes.
  const std::string counted = ValidName(name) ? name : std::string();
  int retry_after = 0;
  const auto now = LoginLimiter::Clock::now();
  // Asked before any password is verified, so a blocked client costs no hashing.
  if (!limiter.Allow(request.client, counted, now, &retry_after)) {
    config.log("log-in refused for " + request.client + ": too many failures, next try in " +
               std::to_string(retry_after) + " s");
    Response r =
        ErrorResponse(429, "too_many_logins",
                      "too many failed log-ins; try again in " + std::to_string(retry_after) + " s",
                      {{"wait", retry_after}});
    r.headers.emplace_back("Retry-After", std::to_string(retry_after));
    return r;
  }
  RefreshUsers();
  const std::optional<User> user = FindUser(name);
  // Limits how many passwords are verified at once. Giving up after five seconds answers 503 and
  // does not count as a failed log-in.
  if (!verifying.try_acquire_for(std::chrono::seconds(5)))
    return ErrorResponse(503, "busy", "busy; try again");
  // An unknown name is verified against dummy_hash, so it takes a verification as a known one
  // does, and "&& user" then rejects it whatever the result. Past the test below, user is
  // therefore set.
  const bool good = VerifyPassword(user ? user->hash : dummy_hash, password) && user;
  verifying.release();
  if (!good) {
    limiter.Failed(request.client, counted, now);
    config.log("log-in failed for " +
               (ValidName(name) ? "'" + name + "'" : std::string("a malformed name")) + " from " +
               request.client);
    return ErrorResponse(401, "wrong_login", "wrong name or password");
  }
  limiter.Succeeded(request.client, counted, now);
  // Stores the hash that was just verified; RoleOf and ReloadUsers compare it with the users file
  // from then on.
  const std::string token = sessions.Create(user->name, user->hash);
  config.log("log-in of '" + user->name + "' (" + NameOfRole(user->role) + ") from " +
             request.client);
  Response r = SessionInfo(Caller{user->role, sessions.Touch(token), token});
  r.headers.emplace_back("Set-Cookie", SessionCookie(token, tls, false));
  return r;
}

Response Gate::Logout(const Caller& caller) {
  sessions.Remove(caller.token);
  Response r = JsonResponse(200, {{"ok", true}});
  // The session is already removed on the server; this only clears the browser's copy.
  r.headers.emplace_back("Set-Cookie", SessionCookie("", tls, true));
  return r;
}

Response Gate::SessionInfo(const Caller& caller) const {
  nlohmann::json info = {{"role", NameOfRole(caller.role)}, {"open", open}};
  // Without a session, as on an open console, both keys are absent. The csrf value is what the
  // client sends back as X-CSRF-Token on routes guarded by a token.
  if (caller.session) {
    info["user"] = caller.session->user;
    info["csrf"] = caller.session->csrf;
  }
  return JsonResponse(200, info);
}

}  // namespace remote::web
