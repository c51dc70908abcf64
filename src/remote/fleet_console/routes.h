// The fleet console's routes: every method and path it serves, who may call it and what a call
// must carry, stated once (the board console's scheme, route_walk.h). The table is made of
// parts: this console's own, and those that the proof-of-play reports and the content folder
// add, each a table of its own named in routes.cpp.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/fleet_console/console.h"
#include "remote/web/route_walk.h"

namespace remote::fleet_console {

using FleetRoute = web::RouteOf<FleetConsole::Impl>;

// The console's own routes.
std::span<const FleetRoute> CoreRoutes();
// The content folder's (content_routes.cpp).
std::span<const FleetRoute> ContentRoutes();
// The previews of a folder's news and of an alert (previews.cpp).
std::span<const FleetRoute> PreviewRoutes();
// Every route, the parts one after the other, in the order the router tries them.
std::span<const FleetRoute> FleetRoutes();
web::PathRoutes FleetRoutesOfPath(const std::vector<std::string>& parts);

}  // namespace remote::fleet_console
