// kovane-webdemo: a fake board behind the web console, for the console's HTTP and browser
// tests. It publishes a snapshot for each page (a picture showing the page number, a status
// record), takes keys as the board's run loop does (Space pauses and goes on, Esc stops, C at
// the menu starts), and writes the journal.
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "remote/board_link.h"
#include "remote/web/console.h"
#include "remote/web/journal.h"
#include "remote/web/png_encode.h"

namespace {

constexpr const char* kUsage =
    "usage: kovane-webdemo --folder DIR [--listen ADDR:PORT] [--users FILE] [--cert FILE --key FILE]\n"
    "       [--schedule FILE] [--alert FILE] [--journal FILE] [--session-idle SECONDS]\n"
    "       [--page-ms N] [--port-file FILE]\n";

struct Options {
  remote::web::ConsoleConfig console;
  int page_ms = 1000;
  std::string port_file;
};

// Reads the arguments as name and value pairs. A name without a value, an unknown name or a
// missing --folder gives false, and main then prints the usage and exits with 2.
bool ParseOptions(int argc, char** argv, Options* o) {
  // Port 0 lets the system choose a free port, so several runs can share a machine; main reports
  // the chosen one on stdout and in the port file.
  o->console.listen = "127.0.0.1:0";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    // Steps onto the value, and the loop's own ++i then goes to the next name: 1 to 2 here, then
    // 3.
    const std::string v = argv[++i];
    if (a == "--folder") o->console.board_folder = v;
    else if (a == "--listen") o->console.listen = v;
    else if (a == "--users") o->console.users_file = v;
    else if (a == "--cert") o->console.cert_file = v;
    else if (a == "--key") o->console.key_file = v;
    else if (a == "--schedule") o->console.schedule_file = v;
    else if (a == "--alert") o->console.alert_file = v;
    else if (a == "--journal") o->console.journal_file = v;
    else if (a == "--session-idle") o->console.session_idle = std::chrono::seconds(std::stoi(v));
    else if (a == "--page-ms") o->page_ms = std::stoi(v);
    else if (a == "--port-file") o->port_file = v;
    else return false;
  }
  return !o->console.board_folder.empty();
}

// Seven-segment digits, big enough to read in a screenshot.
void DrawDigit(remote::Picture* p, int digit, int x0, int y0, uint8_t colour) {
  // Indexed by the digit; bit s of the entry turns on the bar kRects[s].
  static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Each bar is left, top, right, bottom from the digit's corner, right and bottom excluded; a
  // digit fills 60 by 130 pixels. Nothing clips the drawing, so callers must keep the whole digit
  // within the picture.
  static constexpr int kRects[7][4] = {{10, 0, 50, 10},    {50, 10, 60, 60}, {50, 70, 60, 120},
                                       {10, 120, 50, 130}, {0, 70, 10, 120}, {0, 10, 10, 60},
                                       {10, 60, 50, 70}};
  for (int s = 0; s < 7; ++s) {
    if (!(kSegments[digit] & (1 << s))) continue;
    for (int y = y0 + kRects[s][1]; y < y0 + kRects[s][3]; ++y)
      for (int x = x0 + kRects[s][0]; x < x0 + kRects[s][2]; ++x)
        p->indices[static_cast<size_t>(y * p->width + x)] = colour;
  }
}

std::shared_ptr<const remote::Picture> PageImage(int page, bool text_mode) {
  auto p = std::make_shared<remote::Picture>();
  p->width = 640;
  p->height = text_mode ? 400 : 480;
  // The background runs through colours 1 to 6, so it changes with each page and never equals 15,
  // the digits' colour. Page 5 gives 6, page 6 gives 1.
  p->indices.assign(static_cast<size_t>(p->width * p->height), static_cast<uint8_t>(1 + page % 6));
  p->rgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // At most three digits are drawn, without leading zeros: page 1234 shows 234 and page 1005 shows
  // 5. The third digit ends at x = 200 + 160 + 60 = 420, well inside 640.
  const std::string digits = std::to_string(page % 1000);
  for (size_t i = 0; i < digits.size(); ++i)
    DrawDigit(p.get(), digits[i] - '0', 200 + static_cast<int>(i) * 80, 150, 15);
  return p;
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Run's thread alone touches the mode, page, typed text and frame count, so those need no lock.
// The mutex guards woken_ and stop_, which Wake and Stop set from other threads.
class FakeBoard {
 public:
  FakeBoard(remote::BoardLink& link, int page_ms, std::string journal)
      : link_(link),
        page_ms_(page_ms),
        journal_(journal.empty() ? "" : journal),
        journaling_(!journal.empty()) {
    // The hook keeps this, so the board must outlive any call of it. In main the board is declared
    // before the console and is therefore destroyed after it.
    link_.SetWakeHook([this] { Wake(); });
  }

  void Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag keeps a wake that comes while Run is busy drawing; a bare notify would be lost
    // then.
    woken_ = true;
    cv_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    cv_.notify_all();
  }

  void Run() {
    ShowPage();
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(page_ms_);
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only a running board has a deadline. Paused or at the menu it sleeps until a wake or a
        // stop, so the page stays put however long that lasts.
        if (mode_ == "running") cv_.wait_until(lock, next, [&] { return woken_ || stop_; });
        else cv_.wait(lock, [&] { return woken_ || stop_; });
        if (stop_) return;
        // Cleared before the keys are taken: a wake that comes during the work below sets it again
        // and brings another pass.
        woken_ = false;
      }
      for (uint16_t key : link_.TakeKeys()) Key(static_cast<uint8_t>(key & 0xFF));
      // A key that doesn't advance the page leaves the deadline alone: with 1000 ms a page, a key
      // at 400 ms publishes the same page again and the next one still comes 600 ms later. Going
      // on from a pause or starting from the menu sets advance_, which turns the page at once and
      // begins a full new interval.
      if (mode_ == "running" && (advance_ || std::chrono::steady_clock::now() >= next)) {
        ++page_;
        advance_ = false;
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(page_ms_);
      }
      ShowPage();
    }
  }

 private:
  // Each key causes at most one change of mode. A key with no meaning in the present mode, such as
  // C while running, is added to typed_, which the status record carries, so a test can read there
  // what arrived.
  void Key(uint8_t c) {
    if (mode_ == "running" && c == ' ') mode_ = "paused";
    else if (mode_ == "paused" && c == ' ') mode_ = "running", advance_ = true;
    else if (mode_ == "running" && (c == 27 || c == 'T' || c == 't')) mode_ = "menu";
    else if (mode_ == "menu" && (c == 'C' || c == 'c')) mode_ = "running", advance_ = true;
    else typed_ += static_cast<char>(c);
  }

  void ShowPage() {
    // ShowPage also runs for wakes that leave the page alone, so the last page written is
    // remembered to keep the journal at one entry a page. It starts at 0 and page_ at 1, so the
    // first page is written too.
    if (page_ != journaled_ && journaling_) {
      journal_.Append({Now(), "DEMO.CT", "TIN" + std::to_string(page_ % 4) + ".TXT", 1 + page_ % 3,
                       "Trang " + std::to_string(page_) + " cua ban tin"});
      journaled_ = page_;
    }
    remote::Snapshot s;
    // Counts publishes, not pages: the same page published again gets a new number, and its
    // picture is drawn anew with it.
    s.frame = ++frame_;
    s.picture = PageImage(page_, mode_ == "menu");
    s.picture_frame = s.frame;
    s.status_json = nlohmann::json{
        {"mode", mode_},
        {"programme", "DEMO.CT"},
        {"page", page_},
        {"countdown", page_ms_ / 100},
        {"typed",
         typed_}}.dump();
    link_.Publish(std::move(s));
  }

  remote::BoardLink& link_;
  int page_ms_;
  remote::web::JournalWriter journal_;
  bool journaling_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false, stop_ = false, advance_ = false;
  std::string mode_ = "running", typed_;
  int page_ = 1, journaled_ = 0;
  uint64_t frame_ = 0;
};

// A stand-in for the board's page renderer: a bar for each line of the text.
bool FakePreview(const std::string& text, std::string* png, std::string* error) {
  remote::Picture p;
  p.width = 640;
  p.height = 480;
  p.indices.assign(640 * 480, 1);
  p.rgb[1] = 0x0000AA;
  p.rgb[15] = 0xFFFFFF;
  int y = 40;
  size_t start = 0;
  // Bars start at y = 40 and step by 20 while y is below 460, so 21 lines at most are drawn, the
  // last ending at 452 of 480. Later text is left out.
  while (start < text.size() && y < 460) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Eight pixels for each byte, not each letter, capped at 600: from 75 bytes on, the bar ends
    // at x = 620. An empty line draws nothing but still takes its 20 pixels.
    const int width = std::min<int>(600, static_cast<int>(end - start) * 8);
    for (int yy = y; yy < y + 12; ++yy)
      for (int x = 20; x < 20 + width; ++x) p.indices[static_cast<size_t>(yy * 640 + x)] = 15;
    y += 20;
    start = end + 1;
  }
  if (!remote::web::EncodePng(p, png)) {
    *error = "cannot encode";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals,
                  nullptr);  // before any thread starts: sigwait below takes them

  remote::BoardLink& link = remote::Link();
  FakeBoard board(link, options.page_ms, options.console.journal_file);
  options.console.preview = FakePreview;
  std::string error;
  auto console = remote::web::WebConsole::Start(options.console, link, &error);
  if (!console) {
    std::fprintf(stderr, "kovane-webdemo: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on port %u\n", console->Port());
  // Stdout is buffered when it goes to a pipe or a file; without the flush a waiting test would
  // not see the port.
  std::fflush(stdout);
  if (!options.port_file.empty()) {
    if (std::FILE* f = std::fopen(options.port_file.c_str(), "w")) {
      std::fprintf(f, "%u\n", console->Port());
      std::fclose(f);
    }
  }
  // An ordinary thread takes the signal, so it may call Stop, which locks a mutex; a signal
  // handler could not do that safely.
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    board.Stop();
  });
  board.Run();
  // Run returns only after Stop has set the flag, so the waiter is already at its end and the join
  // is short.
  waiter.join();
  return 0;
}
