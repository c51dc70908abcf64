// The table of the console's routes, and the matching of a request's path against it.
#include "remote/web/routes.h"

#include <algorithm>

#include "remote/commands.h"
#include "remote/web/console_impl.h"

namespace remote::web {
namespace {

using Impl = WebConsole::Impl;

constexpr const char* kName = "{name}";

Response StaticFile(const char* body, const char* type) {
  return Response{200, type, body, {}, {}};
}

// Columns: method, path, who may call it, what the call must carry, what answers it.
constexpr Route kRoutes[] = {
    {"GET", "/", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kIndexHtml, "text/html; charset=utf-8"); }},
    {"GET", "/app.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kAppJs, "text/javascript; charset=utf-8"); }},
    {"GET", "/app.css", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kAppCss, "text/css; charset=utf-8"); }},
    {"GET", "/common.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kCommonJs, "text/javascript; charset=utf-8"); }},
    {"GET", "/common.css", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kCommonCss, "text/css; charset=utf-8"); }},
    {"POST", "/login", Access::Anyone, Guard::Origin,
     [](Impl& c, const Call& k) { return c.Login(k.request); }},
    {"POST", "/logout", Access::Viewer, Guard::Token,
     [](Impl& c, const Call& k) { return c.Logout(k.request, k.caller); }},
    {"GET", "/api/session", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.SessionInfo(k.caller); }},
    {"GET", "/api/status", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Status(); }},
    {"GET", "/api/screen.png", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.Screen(k.request); }},
    {"GET", "/api/events", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Events(); }},
    {"GET", "/api/files", Access::Viewer, Guard::None,
     [](Impl& c, const Call&) { return c.Files(); }},
    {"GET", "/api/journal", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.Journal(k.request); }},
    {"POST", "/api/keys", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Keys(k.request); }},
    {"POST", "/api/run/stop", Access::Operator, Guard::Token,
     [](Impl& c, const Call&) { return c.RunAction(BoardAction::Stop); }},
    {"POST", "/api/run/start", Access::Operator, Guard::Token,
     [](Impl& c, const Call&) { return c.RunAction(BoardAction::Start); }},
    {"POST", "/api/page/next", Access::Operator, Guard::Token,
     [](Impl& c, const Call&) { return c.RunAction(BoardAction::Next); }},
    {"GET", "/api/schedule", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.Schedule(k.request); }},
    {"PUT", "/api/schedule", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Schedule(k.request); }},
    {"GET", "/api/alert", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.Alert(k.request); }},
    {"PUT", "/api/alert", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Alert(k.request); }},
    {"DELETE", "/api/alert", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Alert(k.request); }},
    {"POST", "/api/preview", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Preview(k.request, k.caller); }},
    {"GET", "/api/preview.png", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.PreviewPicture(k.request, k.caller); }},
    {"GET", "/api/news/{name}", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.News(k.request, k.name); }},
    {"PUT", "/api/news/{name}", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.News(k.request, k.name); }},
    {"DELETE", "/api/news/{name}", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.News(k.request, k.name); }},
    {"GET", "/api/programmes/{name}", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.Programme(k.request, k.name); }},
    {"PUT", "/api/programmes/{name}", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Programme(k.request, k.name); }},
    {"GET", "/api/settings/{name}", Access::Operator, Guard::None,
     [](Impl& c, const Call& k) { return c.Settings(k.request, k.name); }},
    {"PUT", "/api/settings/{name}", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.Settings(k.request, k.name); }},
};

// Whether the path's parts fit the pattern's; sets *name to the part that "{name}" stood for.
bool Fits(std::string_view pattern, const std::vector<std::string>& parts, std::string* name) {
  size_t at = 1;  // past the leading slash
  for (const std::string& part : parts) {
    if (at > pattern.size()) return false;
    const size_t slash = std::min(pattern.find('/', at), pattern.size());
    const std::string_view want = pattern.substr(at, slash - at);
    if (want == kName) {
      *name = part;
    } else if (want != part) {
      return false;
    }
    at = slash + 1;
  }
  return at > pattern.size();
}

// Whether parts run past a file route's name: its parts before "{name}" fit, and more than
// one part follows them.
bool PastName(std::string_view pattern, const std::vector<std::string>& parts) {
  if (!pattern.ends_with(kName)) return false;
  const size_t before = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '/')) - 1;
  if (parts.size() <= before + 1) return false;
  std::string name;
  const std::vector<std::string> head(parts.begin(), parts.begin() + static_cast<long>(before) + 1);
  return Fits(pattern, head, &name);
}

}  // namespace

std::span<const Route> Routes() { return kRoutes; }

PathRoutes RoutesOfPath(const std::vector<std::string>& parts) {
  PathRoutes found;
  for (const Route& route : kRoutes) {
    std::string name;
    if (Fits(route.path, parts, &name)) {
      found.routes.push_back(&route);
      found.name = std::move(name);
    }
    found.slash_in_name = found.slash_in_name || PastName(route.path, parts);
  }
  return found;
}

const Route* RouteOfMethod(const PathRoutes& path, std::string_view method) {
  for (const Route* route : path.routes)
    if (method == route->method) return route;
  return nullptr;
}

bool AnyoneMayCall(std::string_view method, std::string_view path) {
  for (const Route& route : kRoutes)
    if (route.access == Access::Anyone && method == route.method && path == route.path) return true;
  return false;
}

}  // namespace remote::web
