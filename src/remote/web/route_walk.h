// A web console's table of routes, as both consoles (the board's and the fleet's) keep one:
// every method and path served, who may call it and what a call must carry, stated once; and
// the matching of a request's path against such a table. The gate (gate.h) walks it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/web/http.h"
#include "remote/web/sessions.h"
#include "remote/web/users.h"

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

// Who is asking: a session's user, or anyone on loopback when no users file is given.
struct Caller {
  Role role = Role::Viewer;
  std::optional<Session> session;
  std::string token;
};

// What a route's handler is given: the request, its caller (a default one on the routes anyone
// may call), the name the last "{name}" part of the path stood for, and what each "{name}"
// part stood for, in order (a path may hold more than one: a folder, then a file in it).
struct Call {
  const Request& request;
  const Caller& caller;
  const std::string& name;
  const std::vector<std::string>& names;
};

// What the gate checks of a route.
struct RouteHead {
  const char* method;  // "GET", "POST", "PUT", "DELETE"
  const char* path;    // "/api/status"; a part "{name}" stands for one name
  Access access;       // checked first: 401 without a session, 403 below the role
  Guard guard;         // then: 403 for a foreign Origin or a missing or wrong token
};

// A route of a console whose handlers are members of Server.
template <typename Server>
struct RouteOf : RouteHead {
  Response (*handler)(Server& server, const Call& call);
};

// The path's parts after the leading slash, each percent-decoded; nothing when a part decodes
// to something no part may hold (a slash, a backslash, NUL) or is malformed.
std::optional<std::vector<std::string>> SplitPath(const std::string& path);

// Whether the path's parts fit the pattern's; sets *names to the parts that each "{name}"
// stood for.
bool PathFits(std::string_view pattern, const std::vector<std::string>& parts,
              std::vector<std::string>* names);
// Whether parts run past a route whose last part is "{name}": its parts before "{name}" fit,
// and more than one part follows them.
bool PathPastName(std::string_view pattern, const std::vector<std::string>& parts);

// The routes of a request's path: none when no route has that path. `names` holds what each
// "{name}" part stood for, `name` the last of them; `slash_in_name` says that a path no route has would be a file
// route's if its name held no slash (then it reads as more parts).
struct PathRoutes {
  std::vector<const RouteHead*> routes;
  std::string name;
  std::vector<std::string> names;
  bool slash_in_name = false;
};

template <typename R>
PathRoutes RoutesOfPathIn(std::span<const R> table, const std::vector<std::string>& parts) {
  PathRoutes found;
  for (const R& route : table) {
    std::vector<std::string> names;
    if (PathFits(route.path, parts, &names)) {
      found.routes.push_back(&route);
      found.name = names.empty() ? std::string() : names.back();
      found.names = std::move(names);
    }
    found.slash_in_name = found.slash_in_name || PathPastName(route.path, parts);
  }
  return found;
}

// The route for method among those of a path; nullptr when the path is not served that way.
const RouteHead* RouteOfMethod(const PathRoutes& path, std::string_view method);

// True when method and the (still percent-encoded) path name a route of table that anyone may
// call: what a connection in a log-in slot may ask.
template <typename R>
bool AnyoneMayCallIn(std::span<const R> table, std::string_view method, std::string_view path) {
  for (const R& route : table)
    if (route.access == Access::Anyone && method == route.method && path == route.path) return true;
  return false;
}

}  // namespace remote::web
