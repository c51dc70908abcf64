// The fleet console's proof of play in place: the store of --db, its feed on the boards'
// played topic, its lines of /metrics and the report route.
#pragma once
#include <span>
#include <string>

#include "remote/fleet_console/routes.h"

namespace remote::fleet_console {

// With a --db file: opens the store (false with the reason when it cannot be: the console then
// does not start), feeds it from kovane/ID/played and adds its metrics. Without one: nothing,
// and the report answers no_plays. Called before the broker link starts.
bool StartPlays(FleetConsole::Impl& console, std::string* error);

// GET /api/plays (viewer).
std::span<const FleetRoute> PlaysRoutes();

}  // namespace remote::fleet_console
