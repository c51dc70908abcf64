// A fake board on the fleet link, for the broker tests: it turns a page every --page-ms while
// it runs and publishes the board's own status (a ticking countdown, the page, the mode) through
// a board link, as the real board does. Stop, start and next go through the real board's run
// commands (remote/commands.h: the same modes, keys and refusals); the keys they press are
// carried out on its pretend state at once. Each page and command is printed on stdout.
//   kovane-fleetdemo --mqtt URL --board-id ID [--mqtt-auth FILE] [--page-ms N]
// SIGTERM or SIGINT stops it in order (kovane/ID/online "0"); SIGKILL leaves the Last Will.
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "remote/board_link.h"
#include "remote/board_status.h"
#include "remote/commands.h"
#include "remote/fleet/fleet_link.h"

namespace {

using namespace std::chrono;

volatile std::sig_atomic_t g_quit = 0;

// The pretend board. Every member under `mutex`.
struct FakeBoard {
  std::mutex mutex;
  remote::BoardLink link;
  bool running = true;
  int page = 0;
  int countdown_tenths = 0;
  int reloads = 0;
  std::string alert;
  uint64_t frame = 0;

  // The status the real board would give in this state: running its one news file (the alert
  // file while an alert is up) or back in the main menu after a stop.
  remote::BoardStatus Status() const {
    remote::BoardStatus status;
    status.mode = running ? remote::BoardMode::Running : remote::BoardMode::Menu;
    status.programme = "DEMO.CT";
    if (running) {
      status.news = alert.empty() ? "TIN1.TXT" : "ALERT.TXT";
      if (page > 0) status.page = page;
      status.countdown = countdown_tenths;
    }
    status.pages_shown = static_cast<uint32_t>(page);
    status.settings = {4, 35, 15, 0};
    status.screen = running ? remote::ScreenMode::Graphics : remote::ScreenMode::Text;
    return status;
  }

  void Publish() {
    remote::Snapshot snapshot;
    snapshot.frame = ++frame;
    snapshot.status = Status();
    link.Publish(std::move(snapshot));
  }
};

class PrintingSink : public remote::fleet::CommandSink {
 public:
  explicit PrintingSink(FakeBoard& board) : board_(board) {}
  bool Execute(const remote::fleet::Command& command, std::string* refusal) override {
    std::lock_guard<std::mutex> lock(board_.mutex);
    bool taken = true;
    const char* name = "";
    switch (command.kind) {
      case remote::fleet::CommandKind::Stop:
        name = "stop";
        taken = Press(remote::BoardAction::Stop, refusal);
        break;
      case remote::fleet::CommandKind::Start:
        name = "start";
        taken = Press(remote::BoardAction::Start, refusal);
        break;
      case remote::fleet::CommandKind::Next:
        name = "next";
        taken = Press(remote::BoardAction::Next, refusal);
        break;
      case remote::fleet::CommandKind::Alert:
        name = "alert";
        board_.alert = command.text;
        std::printf("alert %s\n", command.text.c_str());
        break;
      case remote::fleet::CommandKind::AlertOff:
        name = "alert-off";
        board_.alert.clear();
        break;
      case remote::fleet::CommandKind::Reload:
        name = "reload";
        ++board_.reloads;
        break;
      case remote::fleet::CommandKind::Picture:  // the link's own, never handed to a sink
        name = "picture";
        break;
    }
    board_.Publish();  // the next command sees the board as this one left it
    std::printf("cmd %s %s\n", name, taken ? "ok" : refusal->c_str());
    std::fflush(stdout);
    return taken;
  }

 private:
  // The real board's command on the pretend board: the keys it presses in the mode the status
  // says do what they do on the board (a running board that is stopped waits in the main menu).
  bool Press(remote::BoardAction action, std::string* refusal) {
    const remote::ActionOutcome done = remote::RunBoardAction(board_.link, action);
    if (!done.ok) {
      *refusal = done.refusal;
      return false;
    }
    board_.link.TakeKeys();
    switch (action) {
      case remote::BoardAction::Stop: board_.running = false; break;
      case remote::BoardAction::Start: board_.running = true; break;
      case remote::BoardAction::Next: ++board_.page; break;
    }
    return true;
  }

  FakeBoard& board_;
};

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
  auto config = remote::fleet::MakeFleetConfig(url, id, auth, &error);
  if (!config) {
    std::fprintf(stderr, "kovane-fleetdemo: %s\n", error.c_str());
    return 2;
  }
  std::signal(SIGTERM, [](int) { g_quit = 1; });
  std::signal(SIGINT, [](int) { g_quit = 1; });

  FakeBoard board;
  PrintingSink sink(board);
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    board.Publish();  // a status before the first command can come
  }
  remote::fleet::FleetLink fleet_link(*config, board.link, sink);
  if (!fleet_link.Start(&error)) {
    std::fprintf(stderr, "kovane-fleetdemo: %s\n", error.c_str());
    return 2;
  }
  // A frame every tenth of a second (the countdown ticks), a page every page_ms while running.
  constexpr int kTickMs = 100;
  auto start = steady_clock::now();
  auto next_page = start + milliseconds(page_ms);
  while (!g_quit) {
    std::this_thread::sleep_for(milliseconds(kTickMs));
    auto now = steady_clock::now();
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
    board.countdown_tenths =
        static_cast<int>(duration_cast<milliseconds>(next_page - now).count() / 100);
    board.Publish();
  }
  fleet_link.Stop();
  return 0;
}
