// The gate of a web console, the same for the board's console and the fleet's: the users file
// and its reloading, sessions, the log-in with its limiter, the log-in routes, the Host and
// Origin checks, the CSRF token, TLS and the server's connection options, and the walk of a
// table of routes (route_walk.h) by role and guard. Each console keeps its own table and
// handlers and asks the gate who may call what.
#pragma once
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "remote/web/http.h"
#include "remote/web/listen_address.h"
#include "remote/web/login_limit.h"
#include "remote/web/reply.h"
#include "remote/web/route_walk.h"
#include "remote/web/sessions.h"
#include "remote/web/users.h"

namespace remote::web {

struct GateConfig {
  std::string listen;                   // "ADDR:PORT"; port 0 picks one
  std::string users_file;               // empty: loopback only, read-only, no log-in
  std::vector<std::string> host_names;  // names answered beside localhost and its own address
  std::string cert_file, key_file;      // PEM; both or neither; with them HTTPS only
  std::chrono::seconds session_idle{30 * 60};
  std::function<void(const std::string&)> log;  // one line of the console's log
};

struct Gate {
  explicit Gate(GateConfig c);

  // The binding rules: the listening address, no address beyond loopback without a users
  // file, a certificate only with its key. False with the reason.
  bool Configure(std::string* error);
  // Reads the users file and the certificate, and fills the server's options: its address,
  // TLS, loopback peers only for an open console, the requests of a log-in slot (those anyone
  // may call in table).
  template <typename R>
  bool ServerOptions(std::span<const R> table, HttpOptions* options, std::string* error) {
    options->login_request = [table](const std::string& method, const std::string& path) {
      return AnyoneMayCallIn(table, method, path);
    };
    return Prepare(options, error);
  }
  // Said once the server listens: a warning when passwords would cross the network in the clear.
  void Started() const;

  // The walk of a request: 403 for a Host that is not the console's, 400 for a bad path, 404
  // for a path no route of lookup has, then the caller (401 without a session), 405 for a
  // method the path is not served with, 403 below the route's role, for a foreign Origin or a
  // missing or wrong CSRF token. Admitted: the route, the caller and what the "{name}" parts
  // stood for (PathRoutes); else route is null and refusal is the answer.
  struct Admitted {
    const RouteHead* route = nullptr;
    Caller caller;
    std::string name;
    std::vector<std::string> names;
    Response refusal;
  };
  Admitted Admit(const Request& request,
                 const std::function<PathRoutes(const std::vector<std::string>&)>& lookup);

  // The log-in routes.
  Response Login(const Request& request);
  Response Logout(const Caller& caller);
  Response SessionInfo(const Caller& caller) const;

  // The caller of a request, or the refusal (401) when it needs a session and has none.
  std::optional<Caller> Identify(const Request& request, Response* refusal);
  bool SameOrigin(const Request& request) const;
  // Reads the users file again when it changed since the last read, and ends the sessions of
  // users it no longer holds or holds with another password; false when it cannot be read.
  bool ReloadUsers(std::string* error);
  // ReloadUsers for a request: a file that cannot be read leaves the users read before in
  // force, and is logged once.
  void RefreshUsers();
  std::optional<User> FindUser(const std::string& name);
  // The role of session's user as the users file now has it; nothing when the user is gone or
  // has another password.
  std::optional<Role> RoleOf(const Session& session);

  GateConfig config;
  bool open = false;  // no users file: loopback, read-only, no log-in
  ListenAddress listen;
  bool tls = false;

  // What tells a users file from the one read last (kovane-passwd replaces it, so its inode
  // changes too).
  struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t mtime_s;
    long mtime_ns;
    time_t ctime_s;
    long ctime_ns;
    bool operator==(const FileStamp&) const = default;
  };
  std::mutex users_mutex;
  std::vector<User> users;
  FileStamp users_stamp{};
  bool users_read = false;
  std::string users_error;  // the last failure to read it, logged once
  std::string dummy_hash;   // verified against for unknown names, so that timing tells nothing
  std::counting_semaphore<2> verifying{2};  // Argon2id takes 64 MB a try
  SessionStore sessions;
  LoginLimiter limiter;

 private:
  bool Prepare(HttpOptions* options, std::string* error);
};

}  // namespace remote::web
