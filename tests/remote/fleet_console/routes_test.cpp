// The fleet console's routes on the board console's gate: every route of the table, called over
// HTTP by every kind of caller, gets the status its role and guard give it. The broker is out
// of reach, so that the routes past the gate answer from an empty table.
#include "remote/fleet_console/routes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "remote/fleet_console/console.h"
#include "remote/web/users.h"
#include "support/files.h"

namespace {

using remote::fleet_console::FleetConsole;

// The reply as Send cuts it at the first blank line: head is the status line and headers without
// the closing CRLFs, body is whatever followed, byte for byte as received.
struct Answer {
  int status = 0;
  std::string head, body;
};

// One request on a connection of its own; status 0 when nothing answers.
Answer Send(uint16_t port, const std::string& method, const std::string& path,
            const std::vector<std::string>& headers, const std::string& body = "") {
  Answer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The limit holds for each recv, not for the whole reply. When it runs out recv returns -1, the
  // read loop ends, and what has arrived so far is parsed, so a silent server fails a test after
  // ten seconds and cannot hang it.
  const timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return answer;
  }
  // A caller's own Host line takes the place of the default one, so that a request carries a
  // single Host. The "wrong Host" caller depends on this; the prefix is matched with its case.
  bool own_host = true;
  for (const std::string& h : headers) own_host = own_host && !h.starts_with("Host:");
  // "Connection: close" has the server end the connection after its answer, which is what ends the
  // read loop below. Content-Length is sent even when it is 0, so a POST without a body is still
  // complete.
  std::string request = method + " " + path + " HTTP/1.1\r\n" +
                        (own_host ? "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" : "") +
                        "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n";
  for (const std::string& h : headers) request += h + "\r\n";
  request += "\r\n" + body;
  std::string reply;
  // With MSG_NOSIGNAL a connection the server has already closed gives an error here; without it
  // SIGPIPE would end the whole test program. A failed or partial send skips the reading, and the
  // answer keeps status 0.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      reply.append(buffer, static_cast<size_t>(n));
      // An ordinary reply is read until the server closes, but a stream stays open, so the loop
      // leaves once one full event block has followed the head. When the type is absent, find
      // gives npos, which is not below head, and reading goes on.
      const size_t head = reply.find("\r\n\r\n");  // an event stream's first lines answer
      if (head != std::string::npos && reply.find("text/event-stream") < head &&
          reply.find("\n\n", head + 4) != std::string::npos)
        break;
    }
  }
  close(fd);
  const size_t end = reply.find("\r\n\r\n");
  // rfind with position 0 is a test of the prefix. That prefix is nine characters long, so in
  // "HTTP/1.1 404 Not Found" the three characters from index 9 are "404". A reply cut off before
  // its blank line counts as no answer.
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::stoi(reply.substr(9, 3));
  answer.head = reply.substr(0, end);
  answer.body = reply.substr(end + 4);
  return answer;
}

using remote::fleet_console::FleetConsoleConfig;

// A fleet console running inside the test process, with a viewer "vi" and an operator "op" in a
// users file of its own. Check Port() against 0 before using it: a constructor cannot stop the
// test, so a failed start leaves only a recorded failure and a null console_.
class Console {
 public:
  // adjust: changes to the configuration before the start.
  explicit Console(const std::function<void(FleetConsoleConfig&)>& adjust = {}) {
    FleetConsoleConfig config;
    // Port 0 lets the system pick a free port, and Port() tells which. Two consoles can therefore
    // run side by side, as the preview test needs.
    config.web.listen = "127.0.0.1:0";
    config.web.users_file = kovane_test::TempDir() + "/users";
    std::string error;
    // The file is written before Start is given its path. It gets the hashes, while the plain
    // passwords are what the tests pass to LogIn.
    EXPECT_TRUE(remote::web::SaveUsersFile(
        config.web.users_file,
        {{"vi", remote::web::Role::Viewer, remote::web::HashPassword("viewer-pw")},
         {"op", remote::web::Role::Operator, remote::web::HashPassword("operator-pw")}},
        &error))
        << error;
    // One known group lets the route table tell a group that exists (503, the broker is down) from
    // one that does not (404). "all" is not defined here and still answers as a group.
    config.groups_file = kovane_test::WriteFile(kovane_test::TempDir(), "groups", "hanoi: hn-*\n");
    config.broker.broker = {"127.0.0.1", 1, false};  // nobody listens on port 1
    config.log = [](const std::string&) {};
    // Runs after the defaults are set, so a test can replace any of them. An empty function is
    // false and is skipped; calling it would throw.
    if (adjust) adjust(config);
    console_ = FleetConsole::Start(config, &error);
    EXPECT_TRUE(console_) << error;
  }
  uint16_t Port() const { return console_ ? console_->Port() : 0; }
  // A whole header line, with the same host and port as the Host that Send writes. State-changing
  // requests need it: the table expects 403 for them from a foreign Origin.
  std::string Origin() const { return "Origin: http://127.0.0.1:" + std::to_string(Port()); }
  // Opens a new session at each call, even for the same user, and returns two header lines ready
  // for Send: the cookie first, the CSRF token second. A failed log-in yields lines with empty
  // values, so later requests are answered as unauthenticated.
  std::pair<std::string, std::string> LogIn(const std::string& name, const std::string& password) {
    const Answer answer = Send(Port(), "POST", "/login", {Origin()},
                               nlohmann::json{{"name", name}, {"password", password}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // The cookie is cut out of the head from its name up to the first semicolon:
    // "kovane_session=abc; Path=/" gives "kovane_session=abc". With no semicolon the length is
    // huge and substr stops at the end of the head.
    const size_t at = answer.head.find("kovane_session=");
    const std::string cookie =
        at == std::string::npos ? "" : answer.head.substr(at, answer.head.find(';', at) - at);
    // With the last argument false, a body that is no JSON gives a discarded value and no
    // exception. The contains check must stay before the lookup, since operator[] on a const
    // object may not be used with a missing key.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    const std::string csrf = body.is_object() && body.contains("csrf") ? body["csrf"] : "";
    return {"Cookie: " + cookie, "X-CSRF-Token: " + csrf};
  }

 private:
  std::unique_ptr<FleetConsole> console_;
};

// Callers: no session, viewer, operator, the operator with the viewer's CSRF token, the operator
// from a foreign Origin, the operator under a Host that is not the console's.
struct Expected {
  const char* method;
  const char* path;
  const char* body;
  // The rows of kExpected are filled by position, so this order must match their columns. The test
  // sends its callers in a different order and picks each value by its field name.
  int none, viewer, op, wrong_csrf, foreign, wrong_host;
};

// A well-formed command, so that a refusal in the table comes from the caller, the target or the
// broker and not from the body.
constexpr const char* kNext = R"({"command":"next"})";
// The rows also fix the order of the checks. For a board's command, no session gives 401, a viewer
// 403 although the board does not exist, and only the operator gets as far as the 404. A wrong
// Host is 403 even on open files. A foreign Origin or another session's token stops the POST
// routes that need a session but not the GET ones.
constexpr Expected kExpected[] = {
    {"GET", "/", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/fleet.js", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/fleet.css", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/common.js", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/common.css", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/editors.js", "", 200, 200, 200, 200, 200, 403},
    {"GET", "/metrics", "", 200, 200, 200, 200, 200, 403},
    {"POST", "/login", "{}", 400, 400, 400, 400, 403, 403},
    {"GET", "/api/session", "", 401, 200, 200, 200, 200, 403},
    {"GET", "/api/fleet", "", 401, 200, 200, 200, 200, 403},
    {"GET", "/api/boards", "", 401, 200, 200, 200, 200, 403},
    {"GET", "/api/boards/b1", "", 401, 404, 404, 404, 404, 403},
    {"GET", "/api/boards/b1/screen.png", "", 401, 404, 404, 404, 404, 403},
    {"GET", "/api/boards/b1/picture.png", "", 401, 404, 404, 404, 404, 403},
    {"POST", "/api/boards/b1/cmd", kNext, 401, 403, 404, 403, 403, 403},
    {"GET", "/api/groups", "", 401, 200, 200, 200, 200, 403},
    // The broker is out of reach: a group's command cannot leave.
    {"POST", "/api/groups/hanoi/cmd", kNext, 401, 403, 503, 403, 403, 403},
    {"POST", "/api/groups/all/cmd", kNext, 401, 403, 503, 403, 403, 403},
    {"POST", "/api/groups/nowhere/cmd", kNext, 401, 403, 404, 403, 403, 403},
    {"GET", "/api/commands/c1", "", 401, 404, 404, 404, 404, 403},
    {"GET", "/api/events", "", 401, 200, 200, 200, 200, 403},
    {"POST", "/logout", "", 401, 200, 200, 403, 403, 403},
};

TEST(FleetRoutes, EveryRouteAnswersEveryKindOfCallerAsItsRoleAndGuardSay) {
  ASSERT_GE(sodium_init(), 0);
  // The two sets are compared for equality, so a new route without a row fails, and so does a row
  // whose route is gone.
  std::set<std::pair<std::string, std::string>> table, expected;
  for (const auto& route : remote::fleet_console::CoreRoutes())
    table.emplace(route.method, route.path);
  // Sample names are turned back into the table's pattern: "/api/boards/b1/screen.png" becomes
  // "/api/boards/{name}/screen.png". The three group rows fall together into one entry of the set.
  // A row that uses a new sample name needs that name added to this list.
  for (const Expected& e : kExpected) {
    std::string path = e.path;
    for (const char* name : {"/b1", "/hanoi", "/all", "/nowhere", "/c1"})
      if (const size_t at = path.find(name); at != std::string::npos)
        path.replace(at, std::string(name).size(), "/{name}");
    expected.emplace(e.method, path);
  }
  EXPECT_EQ(table, expected) << "every route of the table needs its expected answers here";

  Console console;
  ASSERT_NE(console.Port(), 0);
  const auto [viewer_cookie, viewer_token] = console.LogIn("vi", "viewer-pw");
  const auto [op_cookie, op_token] = console.LogIn("op", "operator-pw");
  const std::string same = console.Origin();
  // The same two sessions serve every row, so POST /logout has to stay the last row: a row after
  // it could not count on them.
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(std::string(e.method) + " " + e.path);
    // The refused callers come before the viewer and the operator for the sake of POST /logout.
    // "wrong CSRF" and "foreign Origin" borrow the operator's cookie and expect 403; after the
    // operator's own log-out that cookie could no longer show why they were refused.
    const struct {
      const char* who;
      std::vector<std::string> headers;
      int want;
    } callers[] = {
        {"no session", {same}, e.none},
        {"wrong CSRF", {same, op_cookie, viewer_token}, e.wrong_csrf},
        {"foreign Origin", {"Origin: http://evil.example", op_cookie, op_token}, e.foreign},
        {"wrong Host", {"Host: evil.example", same, op_cookie, op_token}, e.wrong_host},
        {"viewer", {same, viewer_cookie, viewer_token}, e.viewer},
        {"operator", {same, op_cookie, op_token}, e.op},
    };
    for (const auto& caller : callers) {
      const Answer answer = Send(console.Port(), e.method, e.path, caller.headers, e.body);
      EXPECT_EQ(answer.status, caller.want) << caller.who << ": " << answer.body;
    }
  }
}

// The page as the console serves it: every script and style sheet the page names answers with
// its type (the board console's shared part among them), and each is the file it names.
TEST(FleetRoutes, ThePageAndEveryFileItNamesAreServedWithTheirTypes) {
  ASSERT_GE(sodium_init(), 0);
  Console console;
  ASSERT_NE(console.Port(), 0);
  // No header beyond those Send adds: the page has to open before anyone has logged in.
  const Answer page = Send(console.Port(), "GET", "/", {});
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.head.find("Content-Type: text/html"), std::string::npos) << page.head;
  std::set<std::string> named;
  for (const char* attribute : {"src=\"", "href=\""}) {
    // For src="/fleet.js" the attribute text is five characters, so from stands on the slash and
    // the path runs to the next quote. The search resumes one character past the last match, so it
    // moves forward each time.
    for (size_t at = page.body.find(attribute); at != std::string::npos;
         at = page.body.find(attribute, at + 1)) {
      const size_t from = at + std::string(attribute).size();
      const std::string path = page.body.substr(from, page.body.find('"', from) - from);
      // Other targets of src and href are left out. A name with a query after it would not end in
      // .js or .css and would be missing from the set.
      if (path.ends_with(".js") || path.ends_with(".css")) named.insert(path);
    }
  }
  // Equality works both ways: a file the page stops naming fails here, and so does a new one. A
  // new file also needs a row in files below.
  EXPECT_EQ(named, (std::set<std::string>{"/common.js", "/common.css", "/editors.js", "/fleet.js",
                                          "/fleet.css"}));
  const struct {
    const char* path;
    const char* type;
    const char* holds;  // something only that file says
  } files[] = {
      {"/common.js", "text/javascript", "function eventStream("},
      {"/common.css", "text/css", ".visually-hidden"},
      {"/editors.js", "text/javascript", "function makeEditors("},
      {"/fleet.js", "text/javascript", "function takeBoard("},
      {"/fleet.css", "text/css", "dialog#emergency"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    const Answer answer = Send(console.Port(), "GET", f.path, {});
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.head.find(std::string("Content-Type: ") + f.type), std::string::npos)
        << answer.head;
    // Status and type alone would not notice one script served under another script's path; the
    // marker does.
    EXPECT_NE(answer.body.find(f.holds), std::string::npos);
  }
}

TEST(FleetRoutes, TheFleetSaysTheBrokerIsOutOfReachAndCommandsAreCheckedBeforeTheyLeave) {
  ASSERT_GE(sodium_init(), 0);
  Console console;
  ASSERT_NE(console.Port(), 0);
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  const std::vector<std::string> op = {console.Origin(), cookie, token};
  const Answer fleet = Send(console.Port(), "GET", "/api/fleet", op);
  const nlohmann::json body = nlohmann::json::parse(fleet.body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << fleet.body;
  EXPECT_EQ(body["broker"]["connected"], false);
  EXPECT_EQ(body["boards"], 0);
  EXPECT_EQ(body["plays"], false);
  // The rows follow the command through its checks: JSON, a known command, a text for an alert,
  // the length of that text. Only the last row passes them all and reaches the broker's state, so
  // a 503 for any earlier row would mean that a bad command got past its check.
  const struct {
    std::string body;
    int status;
    const char* code;
  } cases[] = {
      {"not json", 400, "bad_request"},
      {R"({"command":"format"})", 422, "unknown_command"},
      {R"({"command":7})", 422, "unknown_command"},
      {R"({"command":"alert"})", 422, "alert_needs_text"},
      {R"({"command":"alert","text":""})", 422, "alert_needs_text"},
      {R"({"command":"alert","text":")" + std::string(5000, 'x') + "\"}", 413, "text_too_long"},
      {R"({"command":"alert","text":"Bão"})", 503, "broker_down"},
  };
  for (const auto& c : cases) {
    const Answer answer = Send(console.Port(), "POST", "/api/groups/all/cmd", op, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.substr(0, 40);
    const nlohmann::json refusal = nlohmann::json::parse(answer.body, nullptr, false);
    EXPECT_EQ(refusal.value("error", ""), c.code) << answer.body;
  }
  const Answer metrics = Send(console.Port(), "GET", "/metrics", {});
  // The space before the 0 and the newline after it make the whole value match, so a 10 would not
  // pass. The series must be present even while they stand at zero.
  EXPECT_NE(metrics.body.find("kovane_fleet_broker_connected 0\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("kovane_fleet_boards{state=\"online\"} 0\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("kovane_fleet_commands_total{command=\"alert\"} 0\n"),
            std::string::npos)
      << "a refused command is not counted";
}

// The previews: the program's renderer is called with what was asked (news or the alert), each
// session keeps its latest of each kind and folder, and every refusal names its code.
TEST(FleetRoutes, PreviewsDrawNewsAndAlertsWithTheGivenRendererAndKeepEachSessionsLatest) {
  ASSERT_GE(sodium_init(), 0);
  const std::string content = kovane_test::TempDir();
  // Only hall-1 exists as a folder. The cases use "lobby" as the one that does not, so do not
  // create it here.
  std::filesystem::create_directories(content + "/hall-1");
  kovane_test::WriteFile(content + "/hall-1", "NEWS1.TXT", "one\r\n");
  // The outer lambda may hold content by reference because it runs inside the constructor. The
  // renderer set in it outlives that call and therefore captures nothing.
  Console console([&](FleetConsoleConfig& config) {
    config.content_dir = content;
    // Two pages, each naming what drew it: the names, then the text; "x" cannot be drawn.
    config.preview = [](const std::string& text, const std::optional<remote::BoardSettings>&,
                        const remote::web::PreviewNames& names, remote::web::PreviewPages* pages,
                        std::string* why) {
      // The one text that fails to draw: returning false with a reason has to reach the caller as
      // 500 preview_failed.
      if (text == "x") {
        *why = "the page renderer took too long";
        return false;
      }
      // The picture is plain text that spells out its inputs, so a body shows how it was made:
      // "alert XEM-TRUOC.CT Bao 2" is an alert, the programme's name, the text and the page.
      const std::string named = (names.alert ? "alert" : names.news) + " " + names.programme;
      pages->count = 2;
      pages->pngs = {named + " " + text + " 1", named + " " + text + " 2"};
      return true;
    };
  });
  // It has no content folder either, which is why its GET of a folder's picture answers no_content
  // while its POSTs answer no_preview_here.
  Console bare;  // a console given no renderer
  ASSERT_NE(console.Port(), 0);
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  const auto [viewer_cookie, viewer_token] = console.LogIn("vi", "viewer-pw");
  const auto [bare_cookie, bare_token] = bare.LogIn("op", "operator-pw");
  const std::vector<std::string> op = {console.Origin(), cookie, token};
  const std::vector<std::string> viewer = {console.Origin(), viewer_cookie, viewer_token};
  const std::vector<std::string> bare_op = {bare.Origin(), bare_cookie, bare_token};
  // The order of the rows matters, since each POST that succeeds replaces a picture that later
  // GETs read. The first GET expects no_preview_yet and must stay ahead of every drawn alert; the
  // hall-1 picture changes from TIN-MOI.TXT to BAO.TXT only after the second POST. Pages count
  // from 1, and page 1 is given when none is asked for: page=3 of two is 404, page=0 is 400.
  const struct {
    const Console* at;
    const std::vector<std::string>* who;
    const char* method;
    std::string path, body;
    int status;
    const char* code;  // the refusal's, or the body of a picture
  } cases[] = {
      {&console, &op, "GET", "/api/alert/preview.png", "", 404, "no_preview_yet"},
      {&console, &viewer, "POST", "/api/alert/preview", "Bão", 403, "operators_only"},
      {&console, &op, "POST", "/api/alert/preview", "", 422, "alert_needs_text"},
      {&console, &op, "POST", "/api/alert/preview", std::string(5000, 'a'), 413, "text_too_long"},
      {&console, &op, "POST", "/api/alert/preview?board=nowhere", "Bão", 404, "no_such_board"},
      {&console, &op, "POST", "/api/alert/preview", "x", 500, "preview_failed"},
      {&console, &op, "POST", "/api/alert/preview", "Bao", 200, nullptr},
      {&console, &op, "GET", "/api/alert/preview.png?page=2", "", 200, "alert XEM-TRUOC.CT Bao 2"},
      {&console, &op, "GET", "/api/alert/preview.png?page=3", "", 404, "no_such_page"},
      {&console, &op, "GET", "/api/alert/preview.png?page=0", "", 400, "bad_request"},
      {&console, &op, "GET", "/api/content/hall-1/preview.png", "", 404, "no_preview_yet"},
      {&console, &op, "POST", "/api/content/hall-1/preview", "Tin", 200, nullptr},
      {&console, &op, "GET", "/api/content/hall-1/preview.png", "", 200,
       "TIN-MOI.TXT XEM-TRUOC.CT Tin 1"},
      // The alert's preview stays beside the folder's.
      {&console, &op, "GET", "/api/alert/preview.png", "", 200, "alert XEM-TRUOC.CT Bao 1"},
      {&console, &op, "POST", "/api/content/hall-1/preview?name=BAO.TXT", "Tin", 200, nullptr},
      {&console, &op, "GET", "/api/content/hall-1/preview.png", "", 200,
       "BAO.TXT XEM-TRUOC.CT Tin 1"},
      {&console, &op, "POST", "/api/content/hall-1/preview?name=BAO.CT", "Tin", 400, "wrong_kind"},
      // An alert is drawn as the alert whatever name is asked for.
      {&console, &op, "POST", "/api/alert/preview?name=BAO.TXT", "Bao", 200, nullptr},
      {&console, &op, "GET", "/api/alert/preview.png", "", 200, "alert XEM-TRUOC.CT Bao 1"},
      {&console, &op, "POST", "/api/content/lobby/preview", "Tin", 404, "no_such_folder"},
      {&console, &op, "GET", "/api/content/lobby/preview.png", "", 404, "no_such_folder"},
      {&console, &op, "POST", "/api/content/.drafts/preview", "Tin", 400, "bad_folder_name"},
      {&bare, &bare_op, "POST", "/api/alert/preview", "Bao", 501, "no_preview_here"},
      {&bare, &bare_op, "POST", "/api/content/hall-1/preview", "Tin", 501, "no_preview_here"},
      {&bare, &bare_op, "GET", "/api/content/hall-1/preview.png", "", 404, "no_content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const Answer answer = Send(c.at->Port(), c.method, c.path, *c.who, c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    // A null code marks a POST that succeeds; what it drew is checked by the GET that follows it.
    if (!c.code) continue;
    if (answer.status == 200) {
      EXPECT_EQ(answer.body, c.code);
      continue;
    }
    const nlohmann::json refusal = nlohmann::json::parse(answer.body, nullptr, false);
    EXPECT_EQ(refusal.is_object() ? refusal.value("error", "") : "", c.code) << answer.body;
  }
  // Another session has none of these.
  const auto [other_cookie, other_token] = console.LogIn("op", "operator-pw");
  // It is the same user logged in again, so the 404 shows that previews belong to the session and
  // not to the account. A GET needs no CSRF token, so only the cookie is sent.
  EXPECT_EQ(Send(console.Port(), "GET", "/api/alert/preview.png", {console.Origin(), other_cookie})
                .status,
            404);
}

}  // namespace
