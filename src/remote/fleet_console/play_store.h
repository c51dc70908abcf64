// Proof of play for the fleet: the pages each board showed and how long they stood, per board,
// news file and hour, in an SQLite database of the console's own (WAL). An entry is counted
// once: each board process numbers its entries (started, seq), and the store keeps for each the
// highest number taken, in the same transaction as the counts, so that a broker's redelivery,
// the console's restart or a second console on the same file never counts a page twice.
//
// The hour is the board's own: the entry's time as the board's clock wrote it in its journal
// ("YYYY-MM-DD HH"). A report's day is then the site's local day, and it counts exactly what
// the board's journal holds for that day, whatever the console's time zone.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace remote::fleet_console {

// One page that a board showed and that has ended.
struct PlayEntry {
  std::string board;
  int64_t started = 0;  // the board process's start (seconds since the epoch)
  int64_t seq = 0;      // the entry's number in that process, from 1
  std::string time;     // "YYYY-MM-DD HH:MM:SS" on the board's clock, when the page came up
  std::string file;     // the news file of the page's first line (UTF-8)
  int64_t shown_ms = 0;
  // Pages the board left out before this one (its queue was full while the broker was away):
  // not stored, counted by the feed.
  int64_t dropped_before = 0;
};

// What a report sums: one key, the span of the board's days, and filters (empty: any).
enum class PlayKey { Board, File, Day, Hour };
struct PlayQuery {
  PlayKey key = PlayKey::Board;
  std::string from_day, to_day;  // "YYYY-MM-DD", both included
  std::string board, file;
  std::optional<std::vector<std::string>> boards;  // only these boards (a group's)
  bool per_board = true;  // sums per board and key; false: per key over all boards
};
// The sums of one board (empty when not per board) under one key (the key's value: a board
// id, a file, a day "YYYY-MM-DD" or an hour "YYYY-MM-DD HH").
struct PlaySum {
  std::string board;
  std::string key;
  int64_t pages = 0;
  int64_t shown_ms = 0;
};

struct PlayCounters {
  uint64_t counted = 0;     // entries counted since the store opened
  uint64_t duplicates = 0;  // entries dropped as already counted
  uint64_t lost = 0;        // entries dropped because the store could not keep up or write
};

class PlayStore {
 public:
  // The schema this build writes (PRAGMA user_version).
  static constexpr int kSchemaVersion = 1;
  // Entries waiting to be written past which new ones are dropped (and counted lost): the
  // database cannot be written (a full disk) for a long stretch.
  static constexpr size_t kQueueCap = 100000;
  // The most entries written in one transaction.
  static constexpr size_t kBatch = 100;

  // Opens the database at path, creating it when it does not exist or is empty. A file that
  // is no SQLite database, another program's database, one of a newer schema or a damaged one
  // is refused with the reason and left exactly as it is. Nothing and the reason on failure.
  static std::unique_ptr<PlayStore> Open(const std::string& path, std::string* error);
  // Writes what is queued, then closes.
  ~PlayStore();
  PlayStore(const PlayStore&) = delete;
  PlayStore& operator=(const PlayStore&) = delete;

  // Queues an entry; the store's thread writes it at once, with whatever else has come
  // meanwhile (up to kBatch in one transaction). Safe from any thread; never blocks on the
  // disk.
  void Add(PlayEntry entry);
  // Waits until everything added so far is written (or dropped), up to the timeout.
  bool Flush(std::chrono::milliseconds timeout);

  // The sums for a report, per board and key, ordered by board and key. False and the reason
  // when the database cannot be read.
  bool Sum(const PlayQuery& query, std::vector<PlaySum>* out, std::string* error);

  PlayCounters Counters() const;
  const std::string& Path() const { return path_; }

 private:
  PlayStore(std::string path, sqlite3* writer, sqlite3* reader);
  void WriteLoop();
  // Writes one batch in one transaction; false (nothing written) when the database refused.
  bool WriteBatch(const std::vector<PlayEntry>& batch, uint64_t* counted, uint64_t* duplicates,
                  std::string* error);

  const std::string path_;
  sqlite3* writer_;
  sqlite3* reader_;
  std::mutex reader_mutex_;

  mutable std::mutex mutex_;
  std::condition_variable wake_, written_;
  std::deque<PlayEntry> queue_;
  size_t writing_ = 0;  // entries taken from the queue and not yet written
  bool stopping_ = false;
  PlayCounters counters_;
  std::thread thread_;
};

}  // namespace remote::fleet_console
