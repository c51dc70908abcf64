// The web console's routes: every method and path it serves, who may call it and what a call
// must carry, stated once. The router walks this table; the tests walk it with every kind of
// caller.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/web/console.h"
#include "remote/web/http.h"

namespace remote::web {

// Who may call a route.
enum class Access : uint8_t {
  Anyone,    // no session: the page itself and the log-in
  Viewer,    // a session of either role (anyone on loopback when the console has no users file)
  Operator,  // an operator's session
};

// What a call must carry beyond its session, so that another site's page, which can make a
// browser send the cookie but never read the token, changes nothing.
enum class Guard : uint8_t {
  None,    // reads
  Origin,  // an Origin header naming the console itself (the log-in: it has no session yet)
  Token,   // that and the session's CSRF token in X-CSRF-Token (every change of state)
};

struct Call;  // what a handler is given (console_impl.h)
using RouteHandler = Response (*)(WebConsole::Impl& console, const Call& call);

struct Route {
  const char* method;    // "GET", "POST", "PUT", "DELETE"
  const char* path;      // "/api/status"; a last part "{name}" stands for one file name
  Access access;         // checked first: 401 without a session, 403 below the role
  Guard guard;           // then: 403 for a foreign Origin or a missing or wrong token
  RouteHandler handler;  // then, with a file name that names one content file (else 400)
};

// The table, in the order the router tries it.
std::span<const Route> Routes();

// The routes of a request's path: none when no route has that path. `name` holds the file
// name a "{name}" part stood for; `slash_in_name` says that a path no route has would be a
// file route's if its name held no slash (then it reads as more parts).
struct PathRoutes {
  std::vector<const Route*> routes;
  std::string name;
  bool slash_in_name = false;
};
PathRoutes RoutesOfPath(const std::vector<std::string>& parts);

// The route for method among those of a path; nullptr when the path is not served that way.
const Route* RouteOfMethod(const PathRoutes& path, std::string_view method);

// True when method and the (still percent-encoded) path name a route that anyone may call:
// what a connection in a log-in slot may ask.
bool AnyoneMayCall(std::string_view method, std::string_view path);

}  // namespace remote::web
