// The fleet link without a broker: Start never waits for one, the clear-text warning comes once,
// and Stop is prompt while the link is between attempts.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/fleet/fleet_link.h"

namespace {

using namespace std::chrono;

struct NoSink : remote::fleet::CommandSink {
  bool Execute(const remote::fleet::Command&, std::string* refusal) override {
    *refusal = "unexpected";
    return false;
  }
};

struct Log {
  std::mutex mutex;
  std::vector<std::string> lines;
  remote::fleet::FleetLink::Logger Logger() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(line);
    };
  }
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// Port 1 of the loopback: nobody listens, every attempt is refused at once.
remote::fleet::FleetConfig Unreachable(const char* scheme) {
  std::string error;
  auto config =
      remote::fleet::MakeFleetConfig(std::string(scheme) + "://127.0.0.1:1", "b1", "", &error);
  EXPECT_TRUE(config) << error;
  config->credentials.username = "b1";
  config->credentials.password = "s3cret-pw";
  return *config;
}

TEST(FleetLinkTest, WithoutABrokerTheBoardGoesOnAndTheLinkStopsPromptly) {
  for (const char* scheme : {"mqtt", "mqtts"}) {
    remote::BoardLink board;
    NoSink sink;
    Log log;
    remote::fleet::FleetLink link(Unreachable(scheme), board, sink, log.Logger());
    std::string error;
    ASSERT_TRUE(link.Start(&error)) << error;
    for (int i = 1; i <= 30; ++i) {
      remote::BoardStatus status;
      status.page = i;
      board.Publish({static_cast<uint64_t>(i), nullptr, 0, status});
      std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_FALSE(link.Connected());
    auto before = steady_clock::now();
    link.Stop();
    EXPECT_LT(steady_clock::now() - before, seconds(3)) << scheme;
    EXPECT_EQ(log.Count("in the clear"), std::string(scheme) == "mqtt" ? 1 : 0) << scheme;
    EXPECT_GE(log.Count("cannot reach the broker 127.0.0.1:1"), 1) << scheme;
    // Attempts at 1 s and 3 s: the same failure is logged once, not per attempt.
    EXPECT_EQ(log.Count("cannot reach"), 1) << scheme;
    EXPECT_EQ(log.Count("s3cret-pw"), 0);
  }
}

TEST(FleetLinkTest, UnreadableTlsFilesStopStart) {
  remote::BoardLink board;
  NoSink sink;
  Log log;
  auto config = Unreachable("mqtts");
  config.credentials.cafile = "/nonexistent/ca.crt";
  remote::fleet::FleetLink link(config, board, sink, log.Logger());
  std::string error;
  EXPECT_FALSE(link.Start(&error));
  EXPECT_NE(error.find("TLS"), std::string::npos) << error;
}

}  // namespace
