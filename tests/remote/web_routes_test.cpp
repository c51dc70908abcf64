// The web console's routes: every route of the table, called over HTTP by every kind of caller,
// gets the status its role and guard give it; paths and methods outside the table are refused
// before any handler runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace {

using remote::web::ConsoleConfig;
using remote::web::WebConsole;

struct Answer {
  int status = 0;
  std::string head;  // the status line and the headers
  std::string body;
};

// One request on a connection of its own, as a browser would send it; status 0 when the
// console does not answer.
Answer Send(uint16_t port, const std::string& method, const std::string& path,
            const std::vector<std::string>& headers, const std::string& body = "") {
  Answer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return answer;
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
  std::string request =
      method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  for (const std::string& header : headers) request += header + "\r\n";
  request += "\r\n" + body;
  std::string reply;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  const size_t end = reply.find("\r\n\r\n");
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::stoi(reply.substr(9, 3));
  answer.head = reply.substr(0, end);
  answer.body = reply.substr(end + 4);
  return answer;
}

// A console serving a fresh board folder (a news file, an empty journal, a schedule and an
// alert file beside them), with a viewer and an operator when `users` is true.
class Console {
 public:
  explicit Console(bool users) {
    const std::string folder = kovane_test::TempDir();
    kovane_test::WriteFile(folder, "KINHTE.TXT", "Tin kinh te\r\n");
    ConsoleConfig config;
    config.listen = "127.0.0.1:0";
    config.board_folder = folder;
    config.schedule_file = kovane_test::WriteFile(folder, "board.sched", "default DEMO.CT\n");
    config.alert_file = folder + "/alert.txt";
    config.journal_file = kovane_test::WriteFile(folder, "journal.jsonl", "");
    config.log = [](const std::string&) {};
    if (users) {
      config.users_file = kovane_test::TempDir() + "/users";
      std::string error;
      EXPECT_TRUE(remote::web::SaveUsersFile(
          config.users_file,
          {{"vi", remote::web::Role::Viewer, remote::web::HashPassword("viewer-pw")},
           {"op", remote::web::Role::Operator, remote::web::HashPassword("operator-pw")}},
          &error))
          << error;
    }
    std::string error;
    console_ = WebConsole::Start(config, link_, &error);
    EXPECT_TRUE(console_) << error;
  }

  uint16_t Port() const { return console_ ? console_->Port() : 0; }
  std::string Origin() const { return "Origin: http://127.0.0.1:" + std::to_string(Port()); }

  // Logs name in; its cookie and CSRF token as the headers a later request carries.
  std::pair<std::string, std::string> LogIn(const std::string& name, const std::string& password) {
    const Answer answer = Send(Port(), "POST", "/login", {Origin()},
                               nlohmann::json{{"name", name}, {"password", password}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    const size_t at = answer.head.find("kovane_session=");
    const std::string cookie =
        at == std::string::npos ? "" : answer.head.substr(at, answer.head.find(';', at) - at);
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    const std::string csrf = body.is_object() && body.contains("csrf") ? body["csrf"] : "";
    return {"Cookie: " + cookie, "X-CSRF-Token: " + csrf};
  }

 private:
  remote::BoardLink link_;
  std::unique_ptr<WebConsole> console_;
};

// What each route answers: a caller without a session, a viewer, an operator, an operator
// sending the viewer's CSRF token, an operator's request from a foreign Origin, and anyone on
// a console without a users file. In the order they are called, so that the operator's
// writes come before the reads that find them and the log-outs come last.
struct Expected {
  const char* method;
  const char* path;
  const char* body;
  int none, viewer, op, wrong_csrf, foreign, open;
};

constexpr Expected kExpected[] = {
    {"GET", "/", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/app.js", "", 200, 200, 200, 200, 200, 200},
    {"GET", "/app.css", "", 200, 200, 200, 200, 200, 200},
    {"POST", "/login", "{}", 400, 400, 400, 400, 403, 400},
    {"GET", "/api/session", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/status", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/screen.png", "", 401, 503, 503, 503, 503, 503},  // no picture yet
    {"GET", "/api/files", "", 401, 200, 200, 200, 200, 200},
    {"GET", "/api/journal", "", 401, 200, 200, 200, 200, 200},
    {"POST", "/api/keys", R"({"keys":["Enter"]})", 401, 403, 200, 403, 403, 403},
    // The board has published no status yet: it is starting, and no run command fits.
    {"POST", "/api/run/stop", "", 401, 403, 409, 403, 403, 403},
    {"POST", "/api/run/start", "", 401, 403, 409, 403, 403, 403},
    {"POST", "/api/page/next", "", 401, 403, 409, 403, 403, 403},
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

TEST(WebRoutes, EveryRouteAnswersEveryKindOfCallerAsItsRoleAndGuardSay) {
  ASSERT_GE(sodium_init(), 0);
  std::set<std::pair<std::string, std::string>> table, expected;
  for (const remote::web::Route& route : remote::web::Routes())
    table.emplace(route.method, route.path);
  for (const Expected& e : kExpected) {
    std::string path = e.path;
    for (const char* file : {"MOI.TXT", "DEMO.CT", "DEMO.DC"})
      if (path.ends_with(file))
        path.replace(path.size() - std::string(file).size(), std::string::npos, "{name}");
    expected.emplace(e.method, path);
  }
  EXPECT_EQ(table, expected) << "every route of the table needs its expected answers here";

  Console console(true);
  Console open(false);
  ASSERT_NE(console.Port(), 0);
  ASSERT_NE(open.Port(), 0);
  const auto [viewer_cookie, viewer_token] = console.LogIn("vi", "viewer-pw");
  const auto [op_cookie, op_token] = console.LogIn("op", "operator-pw");
  const std::string same = console.Origin();
  const std::string foreign = "Origin: http://evil.example";
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(std::string(e.method) + " " + e.path);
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
      const Answer answer = Send(caller.port, e.method, e.path, caller.headers, e.body);
      EXPECT_EQ(answer.status, caller.want) << caller.who << ": " << answer.body;
    }
  }
}

TEST(WebRoutes, PathsAndMethodsOutsideTheTableAreRefusedBeforeAnyHandler) {
  ASSERT_GE(sodium_init(), 0);
  Console console(true);
  ASSERT_NE(console.Port(), 0);
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  const std::string same = console.Origin();
  const struct {
    const char* method;
    const char* path;
    bool session;
    int want;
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
    const Answer answer = Send(console.Port(), c.method, c.path, headers, "x");
    EXPECT_EQ(answer.status, c.want) << answer.body;
    if (*c.allow) {
      EXPECT_NE(answer.head.find(std::string("Allow: ") + c.allow), std::string::npos)
          << answer.head;
    }
  }
}

}  // namespace
