// The web console's routes: every route of the table, called over HTTP by every kind of caller,
// gets the status its role and guard give it; paths and methods outside the table are refused
// before any handler runs; each refusal names its code and values.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "remote/board_link.h"
#include "remote/web/console.h"
#include "remote/web/routes.h"
#include "remote/web/users.h"
#include "support/files.h"
#include "web_console_client.h"

namespace {

using kovane_test::Answer;
using kovane_test::Console;
using kovane_test::Send;
using remote::web::ConsoleConfig;

// What each route answers: a caller without a session, a viewer, an operator, an operator
// sending the viewer's CSRF token, an operator's request from a foreign Origin, and anyone on
// a console without a users file. In the order they are called, so that the operator's
// writes come before the reads that find them and the log-outs come last.
struct Expected {
  // The method, path and body are sent as they stand for every caller of the row, so a body that
  // one caller is refused with is the same one that the operator has accepted.
  const char* method;
  // A path as a browser asks for it, with a real file name where the route has {name}; the test
  // turns that name back before it compares the rows with the route table.
  const char* path;
  const char* body;
  // In the GET rows wrong_csrf and foreign equal op: a read is not held to the token or the
  // Origin. In the writing rows that need a session both are 403. POST /login stands between: it
  // heeds the Origin (403) but not the token, so the wrong_csrf caller gets as far as the body and
  // its 400.
  int none, viewer, op, wrong_csrf, foreign, open;
};

// Rows share the two consoles' state, so their order is part of the test: MOI.TXT is PUT, then
// read, then deleted, and the alert likewise. A GET moved above its PUT would find no file. A new
// route needs a row here, placed after whatever it reads has been written.
constexpr Expected kExpected[] = {
    {"GET", "/", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/app.js", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/app.css", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/common.js", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/common.css", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/editors.js", "", 200, 200, 200, 200, 200, 200},
    {"POST", "/login", "{}", 400, 400, 400, 400, 403, 400},
    {"GET", "/api/session", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/status", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/screen.png", "", 401, 503, 503, 503, 503, 503},  // no picture yet
    {"GET", "/api/events", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/files", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/journal", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/journal.csv", "", 401, 200, 200, 200, 200, 200},
    {"POST", "/api/keys", R"({"keys":["Enter"]})", 401, 403, 200, 403, 403, 403},
    // The board has published no status yet: it is starting, and no run command fits.
    {"POST", "/api/run/stop", "", 401, 403, 409, 403, 403, 403},
    {"POST", "/api/run/start", "", 401, 403, 409, 403, 403, 403},
    {"POST", "/api/page/next", "", 401, 403, 409, 403, 403, 403},
    {"POST", "/api/schedule/check", "default DEMO.CT\n", 401, 403, 200, 403, 403, 403},
    {"PUT", "/api/schedule", "default DEMO.CT\n", 401, 403, 200, 403, 403, 403},
    {"GET", "/api/schedule", "", 401, 403, 200, 200, 200, 403},
    {"PUT", "/api/alert", "Bão số 3", 401, 403, 200, 403, 403, 403},
    {"GET", "/api/alert", "", 401, 403, 200, 200, 200, 403},
    {"DELETE", "/api/alert", "", 401, 403, 200, 403, 403, 403},
    {"POST", "/api/preview", "Tin", 401, 403, 501, 403, 403, 403},  // no renderer given
    {"GET", "/api/preview.png", "", 401, 403, 404, 404, 404, 403},
    {"PUT", "/api/news/MOI.TXT", "Tin mới", 401, 403, 200, 403, 403, 403},
    {"GET", "/api/news/MOI.TXT", "", 401, 403, 200, 200, 200, 403},
    {"DELETE", "/api/news/MOI.TXT", "", 401, 403, 200, 403, 403, 403},
    {"PUT", "/api/programmes/DEMO.CT", R"(["KINHTE.TXT"])", 401, 403, 200, 403, 403, 403},
    {"GET", "/api/programmes/DEMO.CT", "", 401, 403, 200, 200, 200, 403},
    {"PUT", "/api/settings/DEMO.DC",
     R"({"magnification":2,"delay":5,"text_colour":14,"background_colour":1})", 401, 403, 200, 403,
     403, 403},
    {"GET", "/api/settings/DEMO.DC", "", 401, 403, 200, 200, 200, 403},
    {"POST", "/logout", "", 401, 200, 200, 403, 403, 403},  // an open console has no session
};

// Works in two steps: first the rows are checked against the route table, so that no route goes
// untested, then each row is called by six kinds of caller on two consoles and the statuses are
// compared.
TEST(WebRoutes, EveryRouteAnswersEveryKindOfCallerAsItsRoleAndGuardSay) {
  // sodium_init gives 0 the first time and 1 when the library is already set up, so each test may
  // call it; only a negative value is a failure. It comes before the consoles, whose constructor
  // hashes the passwords.
  ASSERT_GE(sodium_init(), 0);
  // Sets of method and path, so neither the order of the rows nor that of the route table matters
  // to the comparison.
  std::set<std::pair<std::string, std::string>> table, expected;
  for (const remote::web::Route& route : remote::web::Routes())
    table.emplace(route.method, route.path);
  for (const Expected& e : kExpected) {
    std::string path = e.path;
    // Puts the route's pattern back in place of the sample name: in "/api/news/MOI.TXT", 17
    // characters long, the last 7 are replaced from position 10, which leaves "/api/news/{name}".
    // A row with a new sample name needs that name in this list, or its path matches no route.
    for (const char* file : {"MOI.TXT", "DEMO.CT", "DEMO.DC"})
      if (path.ends_with(file))
        path.replace(path.size() - std::string(file).size(), std::string::npos, "{name}");
    expected.emplace(e.method, path);
  }
  // Fails both for a route without a row and for a row whose route is gone. The calls below still
  // run, since an EXPECT does not end the test.
  EXPECT_EQ(table, expected) << "every route of the table needs its expected answers here";

  Console console(true);
  // A second console with a folder of its own and no users file; what the operator writes on the
  // first does not show here.
  Console open(false);
  // Port() is 0 when the console did not start; there is then nothing to call, so the test ends
  // here.
  ASSERT_NE(console.Port(), 0);
  ASSERT_NE(open.Port(), 0);
  const auto [viewer_cookie, viewer_token] = console.LogIn("vi", "viewer-pw");
  const auto [op_cookie, op_token] = console.LogIn("op", "operator-pw");
  const std::string same = console.Origin();
  const std::string foreign = "Origin: http://evil.example";
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(std::string(e.method) + " " + e.path);
    // The operator comes last in each row, after the callers that must be refused. If a viewer's
    // DELETE of MOI.TXT went through, the operator's would no longer find the file. On /logout the
    // wrong CSRF caller uses the operator's cookie, so it has to call while that session still
    // lives.
    const struct {
      const char* who;
      uint16_t port;
      std::vector<std::string> headers;
      int want;
    } callers[] = {
        {"no session", console.Port(), {same}, e.none},
        {"wrong CSRF", console.Port(), {same, op_cookie, viewer_token}, e.wrong_csrf},
        {"foreign Origin", console.Port(), {foreign, op_cookie, op_token}, e.foreign},
        {"open console", open.Port(), {open.Origin()}, e.open},
        {"viewer", console.Port(), {same, viewer_cookie, viewer_token}, e.viewer},
        {"operator", console.Port(), {same, op_cookie, op_token}, e.op},
    };
    for (const auto& caller : callers) {
      // Each call has a connection of its own. /api/events does not end by itself, but Send
      // returns once its first event is in. A console that gives no answer shows as status 0,
      // which no row expects.
      const Answer answer = Send(caller.port, e.method, e.path, caller.headers, e.body);
      EXPECT_EQ(answer.status, caller.want) << caller.who << ": " << answer.body;
    }
  }
}

// Shows which check speaks first as well as the status. POST /api/status is 401 without a session
// and 405 with one, while /login and "/" tell a stranger 405 at once. A name with a slash in it is
// 400 even without a session, before anyone is asked to log in.
TEST(WebRoutes, PathsAndMethodsOutsideTheTableAreRefusedBeforeAnyHandler) {
  ASSERT_GE(sodium_init(), 0);
  Console console(true);
  ASSERT_NE(console.Port(), 0);
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  const std::string same = console.Origin();
  const struct {
    const char* method;
    const char* path;
    // Whether the operator's cookie and token go along; the console's own Origin is sent either
    // way, so no case here fails for a foreign one.
    bool session;
    int want;
    // Empty for the other statuses, whose headers are then not looked at. The text is searched for
    // as written, so the order of the methods and the ", " between them count.
    const char* allow;  // the Allow header of a 405
  } cases[] = {
      {"GET", "/api/nothing", false, 404, ""},
      {"GET", "/api/run/format", true, 404, ""},
      {"GET", "/etc/passwd", true, 404, ""},
      {"PUT", "/api/news/a/b", false, 400, ""},  // a name with a slash in it
      {"GET", "/api/news/a%2Fb", true, 400, ""},
      {"GET", "/api/news/..", true, 400, ""},
      {"PUT", "/api/news/board.sched", true, 400, ""},  // the schedule has its own route
      {"POST", "/api/status", false, 401, ""},
      {"POST", "/api/status", true, 405, "GET"},
      {"PATCH", "/api/news/MOI.TXT", true, 405, "GET, PUT, DELETE"},
      {"GET", "/logout", true, 405, "POST"},
      {"POST", "/", false, 405, "GET"},
      {"GET", "/login", false, 405, "POST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    std::vector<std::string> headers = {same};
    if (c.session) headers.insert(headers.end(), {cookie, token});
    // The body "x" is sent with every method, GET included; the expected status must not depend on
    // it.
    const Answer answer = Send(console.Port(), c.method, c.path, headers, "x");
    EXPECT_EQ(answer.status, c.want) << answer.body;
    if (*c.allow) {
      EXPECT_NE(answer.head.find(std::string("Allow: ") + c.allow), std::string::npos)
          << answer.head;
    }
  }
}

}  // namespace

// The refusals the page words: each request provokes one code, whose values stand as named
// fields beside it and an English message for logs.
TEST(WebRoutes, EachRefusalAnswersItsCodeAndItsValues) {
  // Three consoles are used below because some refusals depend on how a console was set up: one
  // with everything, one without schedule, alert, journal and preview, and one without a users
  // file.
  ASSERT_GE(sodium_init(), 0);
  // A renderer that makes two pages of any text but "fail".
  Console console(true, [](ConsoleConfig& config) {
    // Stands in for the page renderer: false with a text in *error for a failure, true with the
    // pages filled in for a success. It is set before the console starts, as the adjust function
    // runs ahead of Start.
    config.preview = [](const std::string& text, const remote::web::PreviewNames&,
                        remote::web::PreviewPages* pages, std::string* error) {
      // The text put in *error comes back to the caller as the "reason" of preview_failed, with
      // status 500.
      if (text == "fail") {
        *error = "the page renderer took too long";
        return false;
      }
      // Two pages counted and two pictures given, which the answer reports as pages 2 and kept 2.
      // The pictures are plain words so that the test can tell one from the other in a response
      // body.
      pages->count = 2;
      pages->pngs = {"PAGE-ONE", "PAGE-TWO"};
      return true;
    };
  });
  // An empty path means that the console has no such file: the routes answer no_schedule, no_alert
  // and no_journal. No preview function is set here either, hence no_preview_here.
  Console bare(true, [](ConsoleConfig& config) {
    config.schedule_file.clear();
    config.alert_file.clear();
    config.journal_file.clear();
  });
  Console open(false);
  ASSERT_NE(console.Port(), 0);
  ASSERT_NE(bare.Port(), 0);
  ASSERT_NE(open.Port(), 0);
  const auto [op_cookie, op_token] = console.LogIn("op", "operator-pw");
  const auto [viewer_cookie, viewer_token] = console.LogIn("vi", "viewer-pw");
  // The bare console has its own users file and sessions, so its operator logs in separately and
  // sends that console's Origin, whose port differs.
  const auto [bare_cookie, bare_token] = bare.LogIn("op", "operator-pw");
  const std::vector<std::string> op = {console.Origin(), op_cookie, op_token};
  const std::vector<std::string> viewer = {console.Origin(), viewer_cookie, viewer_token};
  const std::vector<std::string> bare_op = {bare.Origin(), bare_cookie, bare_token};
  // The cases run in order and some lean on it: /api/preview.png must say no_preview_yet before
  // any preview is made, "fail" leaves nothing to show, and the "Tin" preview has to succeed
  // before page 3 can be refused as no_such_page.
  const struct {
    const Console* where;
    // The complete list of extra headers. Send adds the console's Host itself unless one stands
    // here, which is how the wrong Host and the doubled Host are sent.
    std::vector<std::string> headers;
    const char* method;
    const char* path;
    std::string body;
    int status;
    // Null for a request that succeeds: its values are checked, but no error code or message is
    // looked for.
    const char* code;
    nlohmann::json values;  // each must stand in the answer as given
  } cases[] = {
      {&console, {"Host: evil.example"}, "GET", "/api/status", "", 403, "wrong_host", {}},
      {&console, {"Host: a", "Host: b"}, "GET", "/api/status", "", 400, "bad_request", {}},
      {&console, op, "GET", "/api/news/%zz", "", 400, "bad_path", {}},
      {&console, op, "GET", "/api/nothing", "", 404, "no_such_path", {}},
      {&console, op, "POST", "/api/status", "", 405, "method_not_allowed", {{"allowed", "GET"}}},
      {&console, {console.Origin()}, "POST", "/login", "{}", 400, "bad_request", {}},
      {&console,
       {"Origin: http://evil.example", op_cookie, op_token},
       "PUT",
       "/api/news/A.TXT",
       "x",
       403,
       "foreign_origin",
       {}},
      {&console,
       {console.Origin(), op_cookie, viewer_token},
       "PUT",
       "/api/news/A.TXT",
       "x",
       403,
       "bad_csrf",
       {}},
      {&console, {console.Origin()}, "GET", "/api/status", "", 401, "log_in_first", {}},
      {&console, viewer, "GET", "/api/schedule", "", 403, "operators_only", {}},
      {&console,
       {console.Origin()},
       "POST",
       "/login",
       R"({"name":"vi","password":"no"})",
       401,
       "wrong_login",
       {}},
      {&open,
       {open.Origin()},
       "POST",
       "/login",
       R"({"name":"vi","password":"no"})",
       400,
       "no_users_file",
       {}},
      // The board has published no status yet: no mode to name.
      {&console, op, "POST", "/api/run/stop", "", 409, "not_now", {{"mode", ""}}},
      {&console,
       op,
       "POST",
       "/api/keys",
       R"({"keys":["Nokey"]})",
       422,
       "unknown_key",
       {{"key", "Nokey"}}},
      {&console,
       op,
       "POST",
       "/api/keys",
       R"({"text":"a€"})",
       422,
       "cannot_type",
       {{"char", "U+20AC «€»"}, {"line", 1}, {"column", 2}}},
      {&console, op, "POST", "/api/keys", R"({"keys":"Esc"})", 400, "bad_request", {}},
      {&console,
       op,
       "POST",
       "/api/keys",
       nlohmann::json{{"text", std::string(4097, 'a')}}.dump(),
       413,
       "text_too_long",
       {{"limit", 4096}}},
      {&console, op, "GET", "/api/screen.png", "", 503, "no_picture_yet", {}},
      {&console, op, "GET", "/api/news/..", "", 400, "bad_file_name", {}},
      {&console, op, "GET", "/api/news/DEMO.CT", "", 400, "wrong_kind", {{"expected", "news"}}},
      {&console,
       op,
       "GET",
       "/api/settings/A.TXT",
       "",
       400,
       "wrong_kind",
       {{"expected", "settings"}}},
      {&console, op, "GET", "/api/news/NONE.TXT", "", 404, "no_such_file", {}},
      {&console, op, "DELETE", "/api/news/NONE.TXT", "", 404, "no_such_file", {}},
      {&console,
       op,
       "PUT",
       "/api/news/A.TXT",
       "Tin\nGiá 5 €",
       422,
       "cannot_encode",
       {{"line", 2}, {"column", 7}, {"char", "U+20AC «€»"}}},
      {&console,
       op,
       "PUT",
       "/api/news/A.TXT",
       "ab\xff",
       422,
       "not_utf8",
       {{"line", 1}, {"column", 3}, {"byte", "0xFF"}}},
      {&console,
       op,
       "PUT",
       "/api/schedule",
       "default DEMO.CT\nMon 25:00-26:00 DEMO.CT\n",
       422,
       "bad_rule",
       {{"line", 2}}},
      {&console,
       op,
       "PUT",
       "/api/programmes/P.CT",
       R"(["KINHTE.TXT", "a/b"])",
       422,
       "bad_programme",
       {{"line", 2}, {"reason", "bad news file name in the list"}}},
      {&console, op, "PUT", "/api/programmes/P.CT", "[]", 422, "programme_size", {}},
      {&console, op, "PUT", "/api/programmes/P.CT", "{}", 400, "bad_request", {}},
      {&console,
       op,
       "PUT",
       "/api/settings/S.DC",
       R"({"magnification":70000,"delay":5,"text_colour":14,"background_colour":1})",
       422,
       "bad_settings",
       {{"field", "magnification"}, {"value", 70000}}},
      {&console, op, "GET", "/api/journal?since=yesterday", "", 400, "bad_since", {}},
      {&console, op, "GET", "/api/preview.png", "", 404, "no_preview_yet", {}},
      {&console,
       op,
       "POST",
       "/api/preview",
       "fail",
       500,
       "preview_failed",
       {{"reason", "the page renderer took too long"}}},
      {&console, op, "POST", "/api/preview", "Tin", 200, nullptr, {{"pages", 2}, {"kept", 2}}},
      {&console,
       op,
       "GET",
       "/api/preview.png?page=3",
       "",
       404,
       "no_such_page",
       {{"page", 3}, {"pages", 2}, {"kept", 2}}},
      {&console, op, "GET", "/api/preview.png?page=0", "", 400, "bad_request", {}},
      {&bare, bare_op, "GET", "/api/schedule", "", 404, "no_schedule", {}},
      {&bare, bare_op, "PUT", "/api/alert", "Bão", 404, "no_alert", {}},
      {&bare, bare_op, "GET", "/api/journal", "", 404, "no_journal", {}},
      {&bare, bare_op, "POST", "/api/preview", "Tin", 501, "no_preview_here", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path +
                 (c.code ? std::string(" → ") + c.code : ""));
    const Answer answer = Send(c.where->Port(), c.method, c.path, c.headers, c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    // With false as the last argument a body that is not JSON gives a discarded value instead of
    // an exception. The check after it then ends the test, because value() throws on anything but
    // an object.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer.body;
    if (c.code) {
      EXPECT_EQ(body.value("error", ""), c.code) << answer.body;
      // The message only has to be there; its wording is free to change, unlike the code, which is
      // compared exactly.
      EXPECT_FALSE(body.value("message", "").empty()) << answer.body;
    }
    // Further fields in the answer are allowed. One that is missing reads as null and so differs
    // from the value wanted.
    for (const auto& [name, value] : c.values.items())
      EXPECT_EQ(body.value(name, nlohmann::json()), value) << name << " in " << answer.body;
  }

  // The pages of the last preview, each by its number.
  EXPECT_EQ(Send(console.Port(), "GET", "/api/preview.png?page=2", op).body, "PAGE-TWO");
  // Without a page number the first page is served. The refused requests for pages 3 and 0 have
  // not cost the console its preview.
  EXPECT_EQ(Send(console.Port(), "GET", "/api/preview.png", op).body, "PAGE-ONE");

  // A name the board would not find: saved, and said with its code among the warnings.
  const Answer saved =
      Send(console.Port(), "PUT", "/api/programmes/P.CT", op, R"(["KINHTE.TXT","NOPE.TXT"])");
  // Unlike "a/b" above, which is no valid file name and is refused with 422, a well-formed name
  // with no file behind it does not stop the save.
  EXPECT_EQ(saved.status, 200) << saved.body;
  const nlohmann::json warnings = nlohmann::json::parse(saved.body, nullptr, false)["warnings"];
  ASSERT_TRUE(warnings.is_array() && warnings.size() == 1) << saved.body;
  EXPECT_EQ(warnings[0].value("error", ""), "missing_file");
  EXPECT_EQ(warnings[0].value("line", 0), 2);
  EXPECT_EQ(warnings[0].value("name", ""), "NOPE.TXT");

  // Failed log-ins past the limit: the wait, as a number and in Retry-After.
  Answer refused;
  // Stops at the first 429, so the exact limit is not fixed here, only that eight tries reach it.
  // This stands at the end of the test, when no further log-in is needed.
  for (int i = 0; i < 8 && refused.status != 429; ++i)
    refused = Send(console.Port(), "POST", "/login", {console.Origin()},
                   R"({"name":"ghost","password":"guess"})");
  ASSERT_EQ(refused.status, 429) << refused.body;
  const nlohmann::json wait = nlohmann::json::parse(refused.body, nullptr, false);
  EXPECT_EQ(wait.value("error", ""), "too_many_logins");
  EXPECT_GT(wait.value("wait", 0), 0) << refused.body;
  // The header must carry the same number of seconds as the body's "wait", so a page and a plain
  // HTTP client are told the same.
  EXPECT_NE(refused.head.find("Retry-After: " + std::to_string(wait.value("wait", 0))),
            std::string::npos)
      << refused.head;
}

// A board's folder given as DEST/current, the link kovane-sync points at each new release and
// whose old releases it removes: the console lists and saves into the release in use now.
TEST(WebRoutes, AFolderGivenThroughALinkIsFollowedToEachNewRelease) {
  namespace fs = std::filesystem;
  ASSERT_GE(sodium_init(), 0);
  const std::string dest = kovane_test::TempDir();
  // Two releases with one file each under different names, so that a listing tells which release
  // it was read from.
  fs::create_directories(dest + "/releases/first");
  fs::create_directories(dest + "/releases/second");
  kovane_test::WriteFile(dest + "/releases/first", "CU.TXT", "cu\r\n");
  kovane_test::WriteFile(dest + "/releases/second", "MOI.TXT", "moi\r\n");
  // The target is relative and is resolved from the folder the link lies in, not from the working
  // directory: dest/current leads to dest/releases/first.
  fs::create_directory_symlink("releases/first", dest + "/current");
  Console console(true, [&](ConsoleConfig& config) {
    // Replaces the folder that Console had prepared. The path is given with the link in it,
    // unresolved, since following the link later is what is tested.
    config.board_folder = dest + "/current";
    config.schedule_file = dest + "/current/board.sched";
    config.alert_file.clear();
    config.journal_file.clear();
  });
  ASSERT_NE(console.Port(), 0);
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  const std::vector<std::string> op = {console.Origin(), cookie, token};
  // Asks the console anew at each call and gives the names as a set, so the order of the listing
  // does not matter. An answer that is not a JSON object gives an empty set, which fails the
  // comparisons below.
  const auto listed = [&] {
    std::set<std::string> names;
    const nlohmann::json files =
        nlohmann::json::parse(Send(console.Port(), "GET", "/api/files", op).body, nullptr, false);
    if (files.is_object() && files["files"].is_array())
      for (const nlohmann::json& file : files["files"]) names.insert(file.value("name", ""));
    return names;
  };
  EXPECT_EQ(listed(), std::set<std::string>{"CU.TXT"});

  // The link swapped in one rename, as kovane-sync does, and the old release removed.
  fs::create_directory_symlink("releases/second", dest + "/current.new");
  // rename replaces the link itself, not the folder it leads to, and does so in one step, so there
  // is no moment at which dest/current is missing. Making the link directly under that name would
  // fail, as the name is taken.
  fs::rename(dest + "/current.new", dest + "/current");
  // With the first release gone, a console that had resolved the link once at its start would have
  // no folder left to list.
  fs::remove_all(dest + "/releases/first");
  EXPECT_EQ(listed(), std::set<std::string>{"MOI.TXT"});
  const Answer saved = Send(console.Port(), "PUT", "/api/news/TIN.TXT", op, "Tin mới");
  EXPECT_EQ(saved.status, 200) << saved.body;
  // Looked up by the release's real path, not through the link, to prove where the file landed.
  EXPECT_TRUE(fs::is_regular_file(dest + "/releases/second/TIN.TXT"));
  EXPECT_EQ(Send(console.Port(), "GET", "/api/news/MOI.TXT", op).body, "moi\r\n");

  // The link gone altogether: said, and nothing written anywhere.
  fs::remove(dest + "/current");
  const Answer gone = Send(console.Port(), "PUT", "/api/news/TIN.TXT", op, "Tin");
  EXPECT_EQ(gone.status, 503) << gone.body;
  EXPECT_NE(gone.body.find("no_board_folder"), std::string::npos) << gone.body;
  // The save must not fall back to the folder that held the link.
  EXPECT_FALSE(fs::exists(dest + "/TIN.TXT"));
}
