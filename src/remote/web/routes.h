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
#include "remote/web/route_walk.h"

namespace remote::web {

// A route of the board's console: its handler is given the console, then, for a path whose
// last part is "{name}", a file name that names one content file (else 400).
using Route = RouteOf<WebConsole::Impl>;

// The table, in the order the router tries it.
std::span<const Route> Routes();

// The routes of a request's path in the table (route_walk.h).
PathRoutes RoutesOfPath(const std::vector<std::string>& parts);

// True when method and the (still percent-encoded) path name a route that anyone may call:
// what a connection in a log-in slot may ask.
bool AnyoneMayCall(std::string_view method, std::string_view path);

}  // namespace remote::web
