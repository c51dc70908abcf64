// The table of the console's routes, and the matching of a request's path against it.
#include "remote/web/routes.h"

#include "remote/commands.h"
#include "remote/web/console_impl.h"

namespace remote::web {
namespace {

using Impl = WebConsole::Impl;

// The body is a C string, so its length comes from the terminating NUL and an embedded text must
// hold no NUL byte of its own. The status is always 200 and the last two fields stay empty. The
// rows that use this are open to anyone, because the page, its scripts and its styles have to load
// before there is a session to check.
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
    {"GET", "/editors.js", Access::Anyone, Guard::None,
     [](Impl&, const Call&) { return StaticFile(kEditorsJs, "text/javascript; charset=utf-8"); }},
    {"POST", "/login", Access::Anyone, Guard::Origin,
     [](Impl& c, const Call& k) { return c.gate.Login(k.request); }},
    {"POST", "/logout", Access::Viewer, Guard::Token,
     [](Impl& c, const Call& k) { return c.gate.Logout(k.caller); }},
    {"GET", "/api/session", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.gate.SessionInfo(k.caller); }},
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
    {"GET", "/api/journal.csv", Access::Viewer, Guard::None,
     [](Impl& c, const Call& k) { return c.JournalCsv(k.request); }},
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
    // A check writes nothing, but the token keeps other sites from using the board's reader.
    {"POST", "/api/schedule/check", Access::Operator, Guard::Token,
     [](Impl& c, const Call& k) { return c.ScheduleCheck(k.request); }},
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

}  // namespace

// The span points at a constant array that lives as long as the program, so the RouteHead pointers
// gathered from it stay valid after a request ends. A path served in several ways has one row for
// each method: the GET, PUT and DELETE rows of "/api/alert" all call Alert with the request. In
// this table the GET rows carry no guard, the log-in checks the Origin, and the other rows need
// the token; a new row that changes state has to ask for it too.
std::span<const Route> Routes() { return kRoutes; }

// Expects parts already split and decoded by SplitPath. It gathers the rows of a path whatever
// their method, which lets a caller tell an unknown path (no routes) from a method the path does
// not serve (RouteOfMethod gives nullptr). For example, api, news, a.txt finds three rows with the
// name a.txt, while api, news, x, y finds none and sets slash_in_name.
PathRoutes RoutesOfPath(const std::vector<std::string>& parts) {
  return RoutesOfPathIn(Routes(), parts);
}

// Compares the path as it was sent with the row's text, without decoding. "/%6Cogin" is therefore
// not accepted here, though SplitPath would turn it into "login", and a path with its query still
// attached does not match either. The method counts as well: POST "/login" is true and GET
// "/login" is false. A row with a "{name}" part could not be opened to anyone through this check,
// since "{name}" is compared literally.
bool AnyoneMayCall(std::string_view method, std::string_view path) {
  return AnyoneMayCallIn(Routes(), method, path);
}

}  // namespace remote::web
