// The play store's speed: entries a second written to a real database, as a thousand boards
// send them (scripts/bench-plays.sh). Usage: kovane-plays-bench DB [ENTRIES] [BOARDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "remote/fleet_console/play_store.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kovane-plays-bench DB [ENTRIES] [BOARDS] [alone]\n");
    return 2;
  }
  const long entries = argc > 2 ? std::atol(argv[2]) : 200000;
  const long boards = argc > 3 ? std::atol(argv[3]) : 1000;
  const bool alone = argc > 4 && std::string(argv[4]) == "alone";
  if (entries < 1 || boards < 1) {
    std::fprintf(stderr, "kovane-plays-bench: ENTRIES and BOARDS must be positive\n");
    return 2;
  }
  std::string error;
  auto store = remote::fleet_console::PlayStore::Open(argv[1], &error);
  if (!store) {
    std::fprintf(stderr, "kovane-plays-bench: %s\n", error.c_str());
    return 1;
  }
  static const char* const kFiles[] = {"TIN.TXT", "THOITIET.TXT", "GIAOTHONG.TXT", "VANHOA.TXT"};
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < entries; ++i) {
    const long board = i % boards;
    const long seq = i / boards + 1;  // each board's entries in order, as a board sends them
    char time[32];
    std::snprintf(time, sizeof time, "2027-01-%02ld %02ld:%02ld:00", 1 + seq / 1440 % 28,
                  seq / 60 % 24, seq % 60);
    store->Add({"board-" + std::to_string(board), 1798848000, seq, time, kFiles[seq % 4], 8000});
    // Below the store's queue cap, past which entries would be dropped rather than timed.
    const bool wait = alone || (i + 1) % (remote::fleet_console::PlayStore::kQueueCap / 2) == 0;
    if (wait && !store->Flush(std::chrono::seconds(60))) break;
  }
  if (!store->Flush(std::chrono::minutes(10))) {
    std::fprintf(stderr, "kovane-plays-bench: not written within 10 minutes\n");
    return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld entries from %ld boards%s in %.2f s: %.0f entries a second\n", entries, boards,
              alone ? ", one transaction each," : "", s, entries / s);
  return store->Counters().counted == static_cast<uint64_t>(entries) ? 0 : 1;
}
