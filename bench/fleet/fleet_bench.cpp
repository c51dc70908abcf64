// Many simulated boards against one broker: N fleet links, each turning a page every 6 s (the
// demo's page time) with what a real board sends for it: a status, a played record (QoS 1),
// and a thumbnail of a new picture (one of a few pages of text, through the link's own
// scaling, at most one every 5 s); and an operator sending commands spread over the measured
// window. libmosquitto waits with
// select(), which takes no descriptor above 1023, and each session holds three; so the boards
// live in worker processes of at most 250 each, forked before any thread starts. Prints
// the broker's CPU, memory and bytes a second (read and written on its sockets, TLS included)
// over the window and the command round trip (operator -> broker ->
// board -> broker -> operator), median and 99th percentile.
//   kovane-fleet-bench --port P --cafile CA --boards N --broker-pid PID [--seconds S]
//                      [--listen all|replies]
// The operator listens to kovane/# as a console does (all), or to the replies alone when a real
// console runs beside it (replies).
// Boards log in as simI with password pw-simI; the operator as fleet-bench / op-bench.
#include <mosquitto.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "remote/board_link.h"
#include "remote/fleet/fleet_link.h"
#include "remote/web/journal.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

struct QuietSink : remote::fleet::CommandSink {
  std::atomic<int> taken{0};
  bool Execute(const remote::fleet::Command&, std::string*) override {
    ++taken;
    return true;
  }
};

// A simulated board's status on the given page of its run.
remote::BoardStatus RunningAt(int page) {
  remote::BoardStatus status;
  status.mode = remote::BoardMode::Running;
  status.page = page;
  return status;
}

// A page of text as a board draws one: rows of letter-sized strokes in one colour on another,
// different for each seed.
std::shared_ptr<const remote::Picture> TextPage(unsigned seed) {
  auto p = std::make_shared<remote::Picture>();
  p->width = 640;
  p->height = 480;
  const uint8_t background = static_cast<uint8_t>(1 + seed % 3), ink = 14;
  p->indices.assign(640 * 480, background);
  for (int i = 0; i < 16; ++i) p->rgb[i] = 0x0A0A0Au * static_cast<uint32_t>(i);
  unsigned r = seed * 2654435761u + 1;
  for (int line = 0; line < 8; ++line) {
    for (int letter = 0; letter < 36; ++letter) {
      r = r * 1103515245u + 12345u;
      if ((r >> 16) % 7 == 0) continue;  // a blank between words
      const int x0 = 8 + letter * 17, y0 = 60 + line * 48;
      for (int k = 0; k < 6; ++k) {  // a few strokes of a letter, 2 pixels thick
        r = r * 1103515245u + 12345u;
        const int x = x0 + static_cast<int>((r >> 16) % 14),
                  y = y0 + static_cast<int>((r >> 8) % 28);
        for (int d = 0; d < 6; ++d) {
          const bool across = k % 2 == 0;
          const int px = x + (across ? d : 0), py = y + (across ? 0 : d);
          for (int t = 0; t < 2; ++t)
            p->indices[static_cast<size_t>(std::min(479, py + (across ? t : 0))) * 640 +
                       std::min(639, px + (across ? 0 : t))] = ink;
        }
      }
    }
  }
  return p;
}

// The played entry of a simulated board's page.
remote::web::JournalEntry PageEntry(int page) {
  remote::web::JournalEntry e;
  e.time = "2027-01-02 08:00:00";
  e.programme = "DEMO.CT";
  e.news = "THOITIET.TXT";
  e.page = page;
  e.text = "Chieu toi co mua nho. Gio dong bac cap 3, tren bien cap 4 den cap 5";
  e.clock_ms = 6000 * page;
  e.shown_ms = 6000;
  return e;
}

struct Board {
  remote::BoardLink link;
  QuietSink sink;
  std::unique_ptr<remote::fleet::FleetLink> fleet;
  int page = 0;
};

// utime + stime of a process, in seconds.
double CpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atoll(f.c_str());
    if (i == 15) stime = std::atoll(f.c_str());
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Bytes the process read and wrote through system calls (its sockets, for the broker).
long long IoBytes(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0, total = 0;
  while (in >> key >> value)
    if (key == "rchar:" || key == "wchar:") total += value;
  return total;
}

long StatusKb(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  return -1;
}

struct Operator {
  std::mutex mutex;
  std::map<int, Clock::time_point> sent;
  std::vector<double> rtt_ms;
  // What a console hears, when the operator listens as one: thumbnails and played records.
  long long screens = 0, screen_bytes = 0, played = 0;
};

void OnReply(mosquitto*, void* self, const mosquitto_message* message) {
  auto& op = *static_cast<Operator*>(self);
  const std::string topic = message->topic;
  auto ends = [&](const char* leaf) {
    const std::string tail = std::string("/") + leaf;
    return topic.size() > tail.size() &&
           topic.compare(topic.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (!ends("reply")) {
    std::lock_guard<std::mutex> lock(op.mutex);
    if (ends("screen") && !message->retain) {
      ++op.screens;
      op.screen_bytes += message->payloadlen;
    }
    if (ends("played")) ++op.played;
    return;
  }
  std::string payload(static_cast<const char*>(message->payload),
                      static_cast<size_t>(message->payloadlen));
  auto at = payload.find("\"id\":");
  if (at == std::string::npos) return;
  int id = std::atoi(payload.c_str() + at + 5);
  std::lock_guard<std::mutex> lock(op.mutex);
  auto it = op.sent.find(id);
  if (it == op.sent.end()) return;
  op.rtt_ms.push_back(duration<double, std::milli>(Clock::now() - it->second).count());
  op.sent.erase(it);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i =
      std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// One worker: boards [first, first + count), each publishing a status every 6 s, spread evenly,
// until `stop_fd` reaches its end.
int RunWorker(int first, int count, int port, const std::string& cafile, int ready_fd,
              int stop_fd) {
  auto quiet = [](const std::string&) {};
  constexpr unsigned kPictures = 4;
  std::vector<std::shared_ptr<const remote::Picture>> pages;
  for (unsigned k = 0; k < kPictures; ++k) pages.push_back(TextPage(k));
  std::vector<std::unique_ptr<Board>> fleet_boards;
  for (int i = first; i < first + count; ++i) {
    auto b = std::make_unique<Board>();
    remote::fleet::FleetConfig config;
    config.broker = {"127.0.0.1", port, true};
    config.board_id = "sim" + std::to_string(i);
    config.credentials.username = config.board_id;
    config.credentials.password = "pw-" + config.board_id;
    config.credentials.cafile = cafile;
    b->link.Publish({1, pages[0], 1, RunningAt(0)});
    b->fleet = std::make_unique<remote::fleet::FleetLink>(config, b->link, b->sink, quiet);
    std::string error;
    if (!b->fleet->Start(&error)) {
      std::fprintf(stderr, "board %d: %s\n", i, error.c_str());
      return 1;
    }
    fleet_boards.push_back(std::move(b));
  }
  auto t0 = Clock::now();
  while (!std::all_of(fleet_boards.begin(), fleet_boards.end(),
                      [](const auto& b) { return b->fleet->Connected(); })) {
    if (Clock::now() - t0 > 120s) return 1;
    std::this_thread::sleep_for(100ms);
  }
  if (write(ready_fd, "1", 1) != 1) return 1;
  std::atomic<bool> stop{false};
  std::thread publisher([&] {
    auto gap = duration_cast<microseconds>(6000ms) / count;
    auto next = Clock::now();
    for (long k = 0; !stop; ++k) {
      Board& b = *fleet_boards[static_cast<size_t>(k % count)];
      b.link.PushPlayed(PageEntry(b.page));  // the page that ends
      ++b.page;
      const auto frame = static_cast<uint64_t>(b.page + 1);
      const auto& picture = pages[static_cast<size_t>(b.page + k / count) % kPictures];
      b.link.Publish({frame, picture, frame, RunningAt(b.page)});
      next += gap;
      std::this_thread::sleep_until(next);
    }
  });
  char byte;
  while (read(stop_fd, &byte, 1) > 0) {}
  stop = true;
  publisher.join();
  // Side by side: each Stop waits up to half a second for its status thread to wake.
  std::vector<std::thread> stopping;
  for (auto& b : fleet_boards) stopping.emplace_back([&b] { b->fleet->Stop(); });
  for (auto& t : stopping) t.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, boards = 10, broker_pid = 0, seconds_window = 30;
  std::string cafile, listen = "all";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--port") port = std::atoi(v.c_str());
    else if (a == "--boards") boards = std::atoi(v.c_str());
    else if (a == "--broker-pid") broker_pid = std::atoi(v.c_str());
    else if (a == "--seconds") seconds_window = std::atoi(v.c_str());
    else if (a == "--cafile") cafile = v;
    else if (a == "--listen") listen = v;
  }
  if (!port || !broker_pid || cafile.empty() || boards < 1) {
    std::fprintf(
        stderr,
        "usage: kovane-fleet-bench --port P --cafile CA --boards N --broker-pid PID [--seconds S] "
        "[--listen all|replies]\n");
    return 2;
  }
  constexpr int kPerWorker = 250;
  struct Worker {
    pid_t pid;
    int ready;  // one byte when all its boards are connected
    int stop;   // closed by us: the worker's boards leave
  };
  std::vector<Worker> workers;
  auto t0 = Clock::now();
  for (int first = 0; first < boards; first += kPerWorker) {
    int ready[2], stop[2];
    if (pipe(ready) != 0 || pipe(stop) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(stop[1]);
      for (const Worker& w : workers) {
        close(w.ready);
        close(w.stop);
      }
      _exit(
          RunWorker(first, std::min(kPerWorker, boards - first), port, cafile, ready[1], stop[0]));
    }
    close(ready[1]);
    close(stop[0]);
    workers.push_back({pid, ready[0], stop[1]});
  }
  for (const Worker& w : workers) {
    pollfd p{w.ready, POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 150000) != 1 || read(w.ready, &byte, 1) != 1) {
      std::fprintf(stderr, "a worker's boards did not all connect\n");
      for (const Worker& x : workers) close(x.stop);
      return 1;
    }
  }
  double connect_s = duration<double>(Clock::now() - t0).count();

  Operator op;
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new("bench-operator", true, &op);
  mosquitto_username_pw_set(m, "fleet-bench", "op-bench");
  mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_tls_set(m, cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
  mosquitto_message_callback_set(m, OnReply);
  if (mosquitto_connect(m, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
    std::fprintf(stderr, "operator cannot connect\n");
    return 1;
  }
  // As a console does (kovane/#), unless a real console listens beside it (--listen replies).
  mosquitto_subscribe(m, nullptr, listen == "replies" ? "kovane/+/reply" : "kovane/#", 1);
  mosquitto_loop_start(m);
  std::this_thread::sleep_for(500ms);

  // Commands: at least 300, spread evenly over the window (the statuses run in the workers).
  const auto window = seconds(seconds_window);
  const int commands = std::max(boards, 300);
  double cpu0 = CpuSeconds(broker_pid);
  const long long io0 = IoBytes(broker_pid);
  long long screens0, screen_bytes0, played0;
  {
    std::lock_guard<std::mutex> lock(op.mutex);
    screens0 = op.screens;
    screen_bytes0 = op.screen_bytes;
    played0 = op.played;
  }
  auto start = Clock::now();
  auto command_gap = duration_cast<microseconds>(window) / commands;
  auto next = start;
  for (int k = 0; k < commands; ++k) {
    std::string topic = "kovane/sim" + std::to_string(k % boards) + "/cmd";
    std::string body = R"({"cmd":"next","id":)" + std::to_string(k) + "}";
    {
      std::lock_guard<std::mutex> lock(op.mutex);
      op.sent[k] = Clock::now();
    }
    mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(body.size()), body.data(), 1,
                      false);
    next += command_gap;
    std::this_thread::sleep_until(next);
  }
  double window_s = duration<double>(Clock::now() - start).count();
  double cpu = CpuSeconds(broker_pid) - cpu0;
  const double io_kb_s = static_cast<double>(IoBytes(broker_pid) - io0) / 1024.0 / window_s;
  std::this_thread::sleep_for(1s);  // the last replies
  long rss = StatusKb(broker_pid, "VmRSS"), hwm = StatusKb(broker_pid, "VmHWM");
  std::vector<double> rtt;
  size_t lost;
  long long screens, screen_bytes, played;
  {
    std::lock_guard<std::mutex> lock(op.mutex);
    screens = op.screens - screens0;
    screen_bytes = op.screen_bytes - screen_bytes0;
    played = op.played - played0;
    rtt = op.rtt_ms;
    lost = op.sent.size();
  }
  std::printf(
      "boards %5d  connected in %5.1f s  broker CPU %5.1f %% of a core  broker RSS %6.1f MB (peak %6.1f)  "
      "broker I/O %8.1f kB/s  pages %.0f/s  commands %d answered %zu lost %zu  round trip median %6.2f ms  p99 %6.2f ms\n",
      boards, connect_s, 100.0 * cpu / window_s, static_cast<double>(rss) / 1024.0,
      static_cast<double>(hwm) / 1024.0, io_kb_s, boards / 6.0, commands, rtt.size(), lost,
      Percentile(rtt, 0.5), Percentile(rtt, 0.99));
  if (listen != "replies")
    std::printf("  heard: thumbnails %.1f/s of %lld bytes on average, played records %.1f/s\n",
                static_cast<double>(screens) / window_s, screens > 0 ? screen_bytes / screens : 0LL,
                static_cast<double>(played) / window_s);
  mosquitto_loop_stop(m, true);
  mosquitto_destroy(m);
  for (const Worker& w : workers) close(w.stop);
  for (const Worker& w : workers) waitpid(w.pid, nullptr, 0);
  return lost == 0 ? 0 : 1;
}
