// The table of the fleet console's routes.
#include "remote/fleet_console/routes.h"

#include "remote/fleet_console/console_impl.h"
#include "remote/fleet_console/plays.h"

namespace remote::fleet_console {
namespace {

using web::Access;
using web::Guard;
using Impl = FleetConsole::Impl;

Response StaticFile(const char* body, const char* type) {
  return Response{200, type, body, {}, {}};
}

// Columns: method, path, who may call it, what the call must carry, what answers it.
constexpr FleetRoute kCore[] = {
    {"GET", "/", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kFleetIndexHtml, "text/html; charset=utf-8"); }},
    {"GET", "/fleet.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kFleetJs, "text/javascript; charset=utf-8"); }},
    {"GET", "/fleet.css", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kFleetCss, "text/css; charset=utf-8"); }},
    {"GET", "/common.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kCommonJs, "text/javascript; charset=utf-8"); }},
    {"GET", "/common.css", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kCommonCss, "text/css; charset=utf-8"); }},
    {"GET", "/editors.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kEditorsJs, "text/javascript; charset=utf-8"); }},
    {"POST", "/login", Access::Anyone, Guard::Origin,
     [](Impl& c, const Call& k) { return c.gate.Login(k.request); }},
    {"POST", "/logout", Access::Viewer, Guard::Token,
     [](Impl& c, const Call& k) { return c.gate.Logout(k.caller); }},
    {"GET", "/api/session", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.gate.SessionInfo(k.caller); }},
    // Counts only, no board's id or field: a site's monitoring scrapes it without a session.
    {"GET", "/metrics", Access::Anyone, Guard::None,
     [](Impl& c, const Call&) { return c.Metrics(); }},
    {"GET", "/api/fleet", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Fleet(); }},
    {"GET", "/api/boards", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.Boards(k.request); }},
    {"GET", "/api/boards/{name}", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.Board(k.name); }},
    {"GET", "/api/boards/{name}/screen.png", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.ScreenPng(k.name); }},
    {"GET", "/api/boards/{name}/picture.png", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.PicturePng(k.name); }},
    {"POST", "/api/boards/{name}/cmd", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.BoardCommand(k.request, k.name); }},
    {"GET", "/api/groups", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Groups(); }},
    {"POST", "/api/groups/{name}/cmd", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.GroupCommand(k.request, k.name); }},
    {"GET", "/api/commands/{name}", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.CommandInfo(k.name); }},
    {"GET", "/api/events", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Events(); }},
};

// The parts of the table: the reports and the content folder add theirs here.
constexpr std::span<const FleetRoute> (*kParts[])() = {CoreRoutes, PlaysRoutes, ContentRoutes,
                                                       PreviewRoutes};

std::vector<FleetRoute> Joined() {
  std::vector<FleetRoute> all;
  for (const auto part : kParts) all.insert(all.end(), part().begin(), part().end());
  return all;
}

}  // namespace

std::span<const FleetRoute> CoreRoutes() { return kCore; }

std::span<const FleetRoute> FleetRoutes() {
  static const std::vector<FleetRoute> all = Joined();
  return all;
}

web::PathRoutes FleetRoutesOfPath(const std::vector<std::string>& parts) {
  return web::RoutesOfPathIn(FleetRoutes(), parts);
}

}  // namespace remote::fleet_console
