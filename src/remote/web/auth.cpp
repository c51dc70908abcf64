// Log-in, log-out and the caller of each request.
#include <sys/stat.h>

#include "remote/web/console_impl.h"
#include "remote/web/listen_address.h"
#include "remote/web/names.h"

namespace remote::web {
namespace {

// CookieToken and SessionCookie share this name. Changing it leaves cookies already handed out
// unrecognised.
constexpr const char* kCookie = "kovane_session";

// The session token of the Cookie header, empty when there is none.
std::string CookieToken(const std::string& header) {
  // Each turn skips blanks and semicolons and compares at the start of a pair, so a longer name
  // that merely ends in the key does not match. In "a=1; kovane_session=abc; b=2" the second pair
  // starts at 5, the key takes 15 characters, and places 20 to 22 give "abc".
  size_t at = 0;
  const std::string key = std::string(kCookie) + "=";
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    const size_t end = std::min(header.find(';', at), header.size());
    if (header.compare(at, key.size(), key) == 0)
      return header.substr(at + key.size(), end - at - key.size());
    at = end;
  }
  return {};
}

std::string SessionCookie(const std::string& token, bool tls, bool expire) {
  std::string cookie = std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
  // Browsers do not send a Secure cookie over plain HTTP, so the mark is set only with TLS.
  if (tls) cookie += "; Secure";
  // Max-Age=0 makes the browser drop the cookie. The name and path must equal those it was set
  // with.
  if (expire) cookie += "; Max-Age=0";
  return cookie;
}

}  // namespace

bool WebConsole::Impl::SameOrigin(const Request& request) const {
  const std::string host = request.Header("host");
  const std::string origin = request.Header("origin");
  if (host.empty() || origin != (tls ? "https://" : "http://") + host) return false;
  // Without a users file nothing but loopback names may be the origin: a foreign name that a
  // rebinding resolver points at 127.0.0.1 is refused.
  return !open || HostIsLoopback(host);
}

// Returns the caller, or nullopt with *refusal filled in. An open console's caller has no session
// and keeps the default role; otherwise the role comes from the session.
std::optional<Caller> WebConsole::Impl::Identify(const Request& request, Response* refusal) {
  Caller caller;
  if (open) {
    if (!HostIsLoopback(request.Header("host"))) {
      *refusal = ErrorResponse(403, "this console answers to loopback names only");
      return std::nullopt;
    }
    return caller;
  }
  caller.token = CookieToken(request.Header("cookie"));
  if (!caller.token.empty()) caller.session = sessions.Touch(caller.token);
  if (!caller.session) {
    *refusal = ErrorResponse(401, "log in first");
    return std::nullopt;
  }
  caller.role = caller.session->role;
  return caller;
}

// Reads the file again only when its time has changed, to the nanosecond, or no users are held.
bool WebConsole::Impl::ReloadUsers(std::string* error) {
  struct stat st {};
  std::lock_guard<std::mutex> lock(users_mutex);
  if (stat(config.users_file.c_str(), &st) == 0 && st.st_mtim.tv_sec == users_mtime.tv_sec &&
      st.st_mtim.tv_nsec == users_mtime.tv_nsec && !users.empty())
    return true;
  // Loading into a separate list keeps the users and their time as they were when the file is bad,
  // so the next log-in tries again.
  std::vector<User> fresh;
  if (!LoadUsersFile(config.users_file, &fresh, error)) return false;
  users = std::move(fresh);
  users_mtime = st.st_mtim;
  return true;
}

Response WebConsole::Impl::Login(const Request& request) {
  if (open)
    return ErrorResponse(400,
                         "this console has no users file: it is read-only and needs no log-in");
  const std::optional<nlohmann::json> body = ParseJson(request.body);
  if (!body || !body->is_object() || !body->contains("name") || !(*body)["name"].is_string() ||
      !body->contains("password") || !(*body)["password"].is_string())
    return ErrorResponse(400, "expected {\"name\": ..., \"password\": ...}");
  const std::string name = (*body)["name"].get<std::string>();
  const std::string password = (*body)["password"].get<std::string>();
  int retry_after = 0;
  const auto now = LoginLimiter::Clock::now();
  // The limit comes before the file and the hash, so a refused client costs little work.
  if (!limiter.Allow(request.client, now, &retry_after)) {
    Log("log-in refused for " + request.client + ": too many failures, next try in " +
        std::to_string(retry_after) + " s");
    Response r = ErrorResponse(429, "too many failed log-ins; try again later");
    r.headers.emplace_back("Retry-After", std::to_string(retry_after));
    return r;
  }
  std::string reload_error;
  if (!ReloadUsers(&reload_error)) Log(reload_error + " (the users read before stay in force)");
  // The user is copied out, so the lock is not held through the slow password check.
  std::optional<User> user;
  {
    std::lock_guard<std::mutex> lock(users_mutex);
    for (const User& u : users)
      if (u.name == name) user = u;
  }
  // Bounds how many password checks run at once. A log-in waits up to 5 s for a turn, and a 503 is
  // not counted as a failure.
  if (!verifying.try_acquire_for(std::chrono::seconds(5)))
    return ErrorResponse(503, "busy; try again");
  // An unknown name is checked against dummy_hash, so it costs a hash like a wrong password does.
  // "&& user" must stay last: put first, it would skip that work.
  const bool good = VerifyPassword(user ? user->hash : dummy_hash, password) && user;
  verifying.release();
  if (!good) {
    limiter.Failed(request.client, now);
    Log("log-in failed for " +
        (ValidName(name) ? "'" + name + "'" : std::string("a malformed name")) + " from " +
        request.client);
    return ErrorResponse(401, "wrong name or password");
  }
  limiter.Succeeded(request.client);
  const std::string token = sessions.Create(user->name, user->role);
  Log("log-in of '" + user->name + "' (" + NameOfRole(user->role) + ") from " + request.client);
  // Touch fetches the session just created, so the answer already carries its csrf value.
  Response r = SessionInfo(Caller{user->role, sessions.Touch(token), token});
  r.headers.emplace_back("Set-Cookie", SessionCookie(token, tls, false));
  return r;
}

Response WebConsole::Impl::Logout(const Request&, const Caller& caller) {
  sessions.Remove(caller.token);
  Response r = JsonResponse(200, {{"ok", true}});
  r.headers.emplace_back("Set-Cookie", SessionCookie("", tls, true));
  return r;
}

// Used by Login too. The user and csrf fields appear only when there is a session.
Response WebConsole::Impl::SessionInfo(const Caller& caller) const {
  nlohmann::json info = {{"role", NameOfRole(caller.role)}, {"open", open}};
  if (caller.session) {
    info["user"] = caller.session->user;
    info["csrf"] = caller.session->csrf;
  }
  return JsonResponse(200, info);
}

}  // namespace remote::web
