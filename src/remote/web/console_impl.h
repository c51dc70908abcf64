// The console's inner parts, shared by its source files (the router, the log-in, the board's
// routes, the files' routes).
#pragma once
#include <semaphore>
#include <set>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "remote/commands.h"
#include "remote/web/console.h"
#include "remote/web/events.h"
#include "remote/web/http.h"
#include "remote/web/listen_address.h"
#include "remote/web/login_limit.h"
#include "remote/web/protected_files.h"
#include "remote/web/sessions.h"
#include "remote/web/users.h"

namespace remote::web {

// Who is asking: a session's user, or anyone on loopback when no users file is given.
struct Caller {
  Role role = Role::Viewer;
  std::optional<Session> session;
  std::string token;
};

// What a route's handler is given: the request, its caller (a default one on the routes anyone
// may call) and the file name of a path ending in one.
struct Call {
  const Request& request;
  const Caller& caller;
  const std::string& name;
};

Response JsonResponse(int status, const nlohmann::json& body);
// A refusal or a failure, as every route answers one: {"error": CODE, VALUES..., "message":
// "..."}. The code is one of the page's table of codes (the README lists them), which the page
// words from the named values alone; the message is English, for logs and for curl.
Response ErrorResponse(int status, std::string_view code, const std::string& message,
                       nlohmann::json values = nlohmann::json::object());
// The converter's refusal of a text (text::Outcome's error): not_utf8 with its byte, or
// cannot_code (cannot_encode for a file, cannot_type for keys) with its character, each with
// the line and column where it stands.
Response TextRefusal(const std::string& error, std::string_view cannot_code);
// The body as a JSON value; nothing when it is not JSON.
std::optional<nlohmann::json> ParseJson(const std::string& body);

struct WebConsole::Impl {
  Impl(ConsoleConfig c, BoardLink& l);

  // Walks the table of routes (routes.h): 404 for a path no route has, then the caller, its
  // role and the guard, then 405 for a method the path is not served with.
  Response Handle(const Request& request);

  // Log-in and sessions (auth.cpp).
  Response Login(const Request& request);
  Response Logout(const Request& request, const Caller& caller);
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

  // The board (api_board.cpp).
  Response Status();
  // The status record as /api/status and the event stream send it, built once for each
  // snapshot and second that differ.
  std::string StatusBody(const Snapshot& snapshot);
  Response Screen(const Request& request);
  Response Events();
  Response Keys(const Request& request);
  Response RunAction(BoardAction action);

  // The folder's files (api_files.cpp).
  Response Files() const;
  Response News(const Request& request, const std::string& name);
  Response Programme(const Request& request, const std::string& name);
  Response Settings(const Request& request, const std::string& name);
  Response Schedule(const Request& request);
  Response Alert(const Request& request);
  Response Journal(const Request& request) const;
  Response Preview(const Request& request, const Caller& caller);
  Response PreviewPicture(const Request& request, const Caller& caller);
  // True for a name of the folder that no file route may reach: the schedule and the alert
  // (their own routes reach them) and every protected file.
  bool Reserved(const std::string& name) const;
  // Fills reserved and protected_files from the configuration, at the start.
  void GuardFiles();

  void Log(const std::string& line) const;

  ConsoleConfig config;
  BoardLink& link;
  bool open = false;  // no users file: loopback, read-only, no log-in
  ListenAddress listen;
  bool tls = false;
  std::set<std::string> reserved;  // names in the folder that only their own routes reach
  ProtectedFiles protected_files;  // the board's credentials, keys, users and journal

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

  std::mutex png_mutex;  // the latest encoded screen, shared by every client polling it
  uint64_t png_frame = 0;
  std::shared_ptr<const Picture> png_picture;
  std::string png;

  // The latest status body, built once for each snapshot that differs and served to every
  // client polling it.
  std::mutex status_mutex;
  uint64_t status_frame = 0, status_picture_frame = 0;
  int64_t status_time = 0;
  std::optional<BoardStatus> status_record;
  std::string status_body;

  std::mutex preview_mutex;  // each session's latest preview, by its token
  std::map<std::string, PreviewPages> previews;

  std::unique_ptr<EventHub> events;  // ended before the server stops
  std::unique_ptr<HttpServer> server;
};

// The built-in page.
extern const char kIndexHtml[];
extern const char kAppJs[];
extern const char kAppCss[];
extern const char kCommonJs[];
extern const char kCommonCss[];

}  // namespace remote::web
