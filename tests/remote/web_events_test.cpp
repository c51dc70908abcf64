// The event stream over HTTP as a page holds it: a running page wait whose countdown runs on
// (and redraws the control board) is no news, so viewers are not sent a new picture ten times
// a second; a new page, and any change of the screen outside a page wait, is.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "web_console_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using kovane_test::Console;
using remote::BoardMode;
using remote::BoardStatus;

// An open event stream: the events it has brought so far.
class EventStream {
 public:
  EventStream(uint16_t port, const std::string& cookie) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    const std::string request =
        "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + cookie +
        "\r\n\r\n";
    send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~EventStream() { close(fd_); }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Reads what comes until the deadline or until `until` events have come in all.
  const std::vector<std::string>& ReadUntil(Clock::time_point deadline, size_t until = SIZE_MAX) {
    while (events_.size() < until) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text_.append(buffer, static_cast<size_t>(n));
      for (size_t at; (at = text_.find("data: ")) != std::string::npos;) {
        const size_t end = text_.find("\n", at);
        if (end == std::string::npos) break;
        events_.push_back(text_.substr(at + 6, end - at - 6));
        text_.erase(0, end + 1);
      }
    }
    return events_;
  }

 private:
  int fd_ = -1;
  std::string text_;
  std::vector<std::string> events_;
};

BoardStatus Status(BoardMode mode, int page, int countdown) {
  BoardStatus s;
  s.mode = mode;
  s.programme = "DEMO.CT";
  s.news = "KINHTE.TXT";
  s.page = page;
  s.countdown = countdown;
  s.pages_shown = static_cast<uint32_t>(page);
  return s;
}

TEST(WebEvents, ACountdownRunningOnIsNoNewsButANewPageAndTheMenuAre) {
  ASSERT_GE(sodium_init(), 0);
  Console console(true);
  ASSERT_NE(console.Port(), 0);
  remote::BoardLink& link = console.Link();
  uint64_t frame = 0;
  // Each publish a new frame and a new picture of it, as the board's countdown draws one.
  const auto publish = [&](const BoardStatus& status) {
    ++frame;
    remote::Snapshot snapshot;
    snapshot.frame = frame;
    snapshot.picture_frame = frame;
    snapshot.picture = std::make_shared<remote::Picture>();
    snapshot.status = status;
    link.Publish(snapshot);
  };
  publish(Status(BoardMode::Running, 1, 60));
  const auto [cookie, token] = console.LogIn("vi", "viewer-pw");
  EventStream stream(console.Port(), cookie);
  // The status on opening, then every stream told again at the next round.
  ASSERT_EQ(stream.ReadUntil(Clock::now() + std::chrono::seconds(4), 2).size(), 2u);

  // 2.5 s of a page wait, the countdown run down ten times a second: nothing is sent (the
  // refresh is 5 s after the last event).
  int countdown = 59;
  for (const Clock::time_point end = Clock::now() + std::chrono::milliseconds(2500);
       Clock::now() < end; --countdown) {
    publish(Status(BoardMode::Running, 1, countdown));
    stream.ReadUntil(Clock::now() + std::chrono::milliseconds(100));
  }
  EXPECT_EQ(stream.ReadUntil(Clock::now()).size(), 2u) << stream.ReadUntil(Clock::now()).back();

  // The next page: told within the gap of a second.
  publish(Status(BoardMode::Running, 2, 60));
  const std::vector<std::string>& told =
      stream.ReadUntil(Clock::now() + std::chrono::seconds(3), 3);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_NE(told.back().find("\"page\":2"), std::string::npos) << told.back();

  // At the menu the screen changes as keys are pressed, the status the same: each is news.
  publish(Status(BoardMode::Menu, 2, 60));
  ASSERT_EQ(stream.ReadUntil(Clock::now() + std::chrono::seconds(3), 4).size(), 4u);
  publish(Status(BoardMode::Menu, 2, 60));
  const std::vector<std::string>& keys =
      stream.ReadUntil(Clock::now() + std::chrono::seconds(3), 5);
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_NE(keys.back().find("\"picture_frame\":" + std::to_string(frame)), std::string::npos)
      << keys.back();
}

}  // namespace
