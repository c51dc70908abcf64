// A web console on a fresh board folder, and requests to it over HTTP as a browser sends them:
// what the tests of its routes share.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "remote/board_link.h"
#include "remote/web/console.h"
#include "remote/web/users.h"
#include "support/files.h"

namespace kovane_test {

using remote::web::ConsoleConfig;
using remote::web::WebConsole;

struct Answer {
  int status = 0;
  std::string head;  // the status line and the headers
  std::string body;
};

// One request on a connection of its own, as a browser would send it; status 0 when the
// console does not answer.
inline Answer Send(uint16_t port, const std::string& method, const std::string& path,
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
  // A Host among the headers stands in for the console's own.
  const bool own_host = std::ranges::none_of(
      headers, [](const std::string& header) { return header.starts_with("Host:"); });
  std::string request = method + " " + path + " HTTP/1.1\r\n" +
                        (own_host ? "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" : "") +
                        "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n";
  for (const std::string& header : headers) request += header + "\r\n";
  request += "\r\n" + body;
  std::string reply;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      reply.append(buffer, static_cast<size_t>(n));
      // An event stream does not end: its first event is its answer.
      const size_t head = reply.find("\r\n\r\n");
      if (head != std::string::npos && reply.find("text/event-stream") < head &&
          reply.find("\n\n", head + 4) != std::string::npos)
        break;
    }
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
  // adjust: changes to the configuration before the start.
  explicit Console(bool users, const std::function<void(ConsoleConfig&)>& adjust = {}) {
    const std::string folder = kovane_test::TempDir();
    kovane_test::WriteFile(folder, "KINHTE.TXT", "Tin kinh te\r\n");
    ConsoleConfig config;
    config.listen = "127.0.0.1:0";
    config.board_folder = folder;
    config.schedule_file = kovane_test::WriteFile(folder, "board.sched", "default DEMO.CT\n");
    config.alert_file = folder + "/alert.txt";
    config.journal_file = kovane_test::WriteFile(folder, "journal.jsonl", "");
    config.log = [](const std::string&) {};
    if (adjust) adjust(config);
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
  // The board's side of the link: what a test publishes, the console serves.
  remote::BoardLink& Link() { return link_; }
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

}  // namespace kovane_test
