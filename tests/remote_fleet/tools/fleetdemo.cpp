// A fake board on the fleet link, for the broker tests: it turns a page every --page-ms while
// it runs, publishes a status record with a ticking countdown through a board link, and carries
// out the fleet's commands on its pretend state, printing each page and command on stdout.
//   kovane-fleetdemo --mqtt URL --board-id ID [--mqtt-auth FILE] [--page-ms N]
// SIGTERM or SIGINT stops it in order (kovane/ID/online "0"); SIGKILL leaves the Last Will.
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "remote/board_link.h"
#include "remote/fleet/fleet_link.h"

namespace {

using namespace std::chrono;

volatile std::sig_atomic_t g_quit = 0;

struct FakeBoard {
  std::mutex mutex;
  bool running = true;
  int page = 0;
  int reloads = 0;
  std::string alert;
};

class PrintingSink : public fleet::CommandSink {
 public:
  explicit PrintingSink(FakeBoard& board) : board_(board) {}
  bool Execute(const fleet::Command& command, std::string* refusal) override {
    std::lock_guard<std::mutex> lock(board_.mutex);
    std::string reason;
    const char* name = "";
    switch (command.kind) {
      case fleet::CommandKind::Stop:
        name = "stop";
        if (!board_.running) reason = "not running";
        board_.running = false;
        break;
      case fleet::CommandKind::Start:
        name = "start";
        if (board_.running) reason = "already running";
        board_.running = true;
        break;
      case fleet::CommandKind::Next:
        name = "next";
        ++board_.page;
        break;
      case fleet::CommandKind::Alert:
        name = "alert";
        board_.alert = command.text;
        break;
      case fleet::CommandKind::AlertOff:
        name = "alert-off";
        board_.alert.clear();
        break;
      case fleet::CommandKind::Reload:
        name = "reload";
        ++board_.reloads;
        break;
    }
    std::printf("cmd %s %s\n", name, reason.empty() ? "ok" : reason.c_str());
    std::fflush(stdout);
    *refusal = reason;
    return reason.empty();
  }

 private:
  FakeBoard& board_;
};

std::string StatusJson(const FakeBoard& board, int countdown) {
  nlohmann::json status = {{"mode", board.running ? "run" : "stopped"},
                           {"programme", "DEMO.PRG"},
                           {"page", board.page},
                           {"countdown", countdown},
                           {"reloads", board.reloads},
                           {"alert", board.alert}};
  return status.dump();
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: kovane-fleetdemo --mqtt URL --board-id ID [--mqtt-auth FILE] [--page-ms N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string url, id, auth;
  int page_ms = 500;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--mqtt") url = value;
    else if (arg == "--board-id") id = value;
    else if (arg == "--mqtt-auth") auth = value;
    else if (arg == "--page-ms") page_ms = std::atoi(value.c_str());
    else return Usage();
  }
  if (url.empty() || id.empty() || page_ms <= 0) return Usage();
  std::string error;
  auto config = fleet::MakeFleetConfig(url, id, auth, &error);
  if (!config) {
    std::fprintf(stderr, "kovane-fleetdemo: %s\n", error.c_str());
    return 2;
  }
  std::signal(SIGTERM, [](int) { g_quit = 1; });
  std::signal(SIGINT, [](int) { g_quit = 1; });

  FakeBoard board;
  PrintingSink sink(board);
  remote::BoardLink link;
  fleet::FleetLink fleet_link(*config, link, sink);
  if (!fleet_link.Start(&error)) {
    std::fprintf(stderr, "kovane-fleetdemo: %s\n", error.c_str());
    return 2;
  }
  // A frame every tenth of a second (the countdown ticks), a page every page_ms while running.
  constexpr int kTickMs = 100;
  uint64_t frame = 0;
  auto start = steady_clock::now();
  auto next_page = start + milliseconds(page_ms);
  while (!g_quit) {
    std::this_thread::sleep_for(milliseconds(kTickMs));
    auto now = steady_clock::now();
    remote::Snapshot snapshot;
    {
      std::lock_guard<std::mutex> lock(board.mutex);
      if (now >= next_page) {
        next_page += milliseconds(page_ms);
        if (board.running) {
          ++board.page;
          std::printf("page %d %lld\n", board.page,
                      static_cast<long long>(duration_cast<milliseconds>(now - start).count()));
          std::fflush(stdout);
        }
      }
      int countdown = static_cast<int>(duration_cast<milliseconds>(next_page - now).count());
      snapshot.frame = ++frame;
      snapshot.status_json = StatusJson(board, countdown);
    }
    link.Publish(std::move(snapshot));
  }
  fleet_link.Stop();
  return 0;
}
