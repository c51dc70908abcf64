/*
 * Keeps sums of pages and time shown in an SQLite database, by hour, board and file. Open checks
 * the file and makes the tables where needed, then hands two connections to the store. Add puts
 * entries in a bounded queue; one thread, running WriteLoop, takes them out in batches and is the
 * only user of the writing connection from then on. WriteBatch puts the sums and the marks against
 * double counting into one transaction. Sum reads over the second connection under its own mutex,
 * so reports and Add do not wait for each other. The destructor lets the thread finish before it
 * closes either connection.
 */
#include "remote/fleet_console/play_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace remote::fleet_console {
namespace {

// PRAGMA application_id of the console's database ("KVPL"): a database of another program,
// or another SQLite file handed by mistake, is told apart and never written.
constexpr int32_t kApplicationId = 0x4B56504C;

// How long a reader or a second console waits for the other's transaction to end.
constexpr int kBusyTimeoutMs = 5000;
// After a failed write, the store tries the same entries again after this pause.
constexpr auto kRetryPause = std::chrono::seconds(1);

// The hours are the key of the table: a report's span of days is a range of it.
constexpr const char* kSchema = R"sql(
CREATE TABLE plays (
  hour TEXT NOT NULL,      -- "YYYY-MM-DD HH" on the board's clock
  board TEXT NOT NULL,
  file TEXT NOT NULL,      -- the news file of the page's first line
  pages INTEGER NOT NULL,
  shown_ms INTEGER NOT NULL,
  PRIMARY KEY (hour, board, file)
) WITHOUT ROWID;
CREATE TABLE taken (
  board TEXT NOT NULL,
  started INTEGER NOT NULL,  -- the board process's start
  seq INTEGER NOT NULL,      -- the highest entry of that process counted
  PRIMARY KEY (board, started)
) WITHOUT ROWID;
)sql";

// Returns false so that a check can refuse in a single return statement; a null error means that
// the caller does not want the reason.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// One prepared statement, finalised when it goes.
class Statement {
 public:
  // A statement that cannot be prepared leaves stmt_ null, so Ready must be asked before the first
  // Bind or Step. Finalising null does nothing.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ready() const { return stmt_ != nullptr; }
  void Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound and
    // be gone before Step.
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, int64_t value) { sqlite3_bind_int64(stmt_, i, value); }
  int Step() { return sqlite3_step(stmt_); }
  // sqlite3_reset alone keeps the old bindings; clearing them makes the statement start its next
  // round with nothing left over.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    // The text is asked for before its length, since fetching it may convert the value and change
    // the number of bytes. An SQL NULL gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The first row's first column of a query as an integer (a pragma's value).
bool QueryInt(sqlite3* db, const char* sql, int64_t* value) {
  Statement s(db, sql);
  if (!s.Ready() || s.Step() != SQLITE_ROW) return false;
  *value = s.Int(0);
  return true;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message, so it is copied before being freed; without one, the
  // connection's last error serves instead.
  const std::string reason = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return Fail(error, reason);
}

void Close(sqlite3* db) {
  // A failed open usually still yields a handle that must be closed, so the error paths of Open
  // come here too; it is null when memory ran out.
  if (db) sqlite3_close_v2(db);
}

// A file that exists with content must start as every SQLite database does; anything else is
// refused before SQLite is given it, so that it cannot be mistaken for an empty database.
bool LooksLikeSqlite(const std::string& path, bool* empty, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // Only a missing file may be created; one that cannot be examined, for lack of permission say,
    // is refused.
    if (errno != ENOENT) return Fail(error, path + ": " + std::strerror(errno));
    *empty = true;
    return true;
  }
  if (!S_ISREG(st.st_mode)) return Fail(error, path + ": not a regular file");
  *empty = st.st_size == 0;
  if (*empty) return true;
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  char head[sizeof kMagic] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": " + std::strerror(errno));
  in.read(head, sizeof head);
  if (in.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
    return Fail(error, path + ": not an SQLite database; it is left as it is");
  return true;
}

// A file system without shared memory for the WAL index leaves the database in its old mode.
bool InWal(sqlite3* db) {
  // Setting the mode reports no error when SQLite has to keep the old one, so the mode in force is
  // read back.
  Statement mode(db, "PRAGMA journal_mode");
  return mode.Ready() && mode.Step() == SQLITE_ROW && mode.Text(0) == "wal";
}

// Refuses another program's database, a newer schema and a damaged file; creates the schema
// in an empty one.
bool CheckOrCreate(sqlite3* db, const std::string& path, std::string* error) {
  int64_t app = 0, version = 0, tables = 0;
  if (!QueryInt(db, "PRAGMA application_id", &app) ||
      !QueryInt(db, "PRAGMA user_version", &version) ||
      !QueryInt(db, "SELECT count(*) FROM sqlite_master", &tables))
    return Fail(error, path + ": cannot be read: " + sqlite3_errmsg(db));
  // A fresh file has the id 0 and no tables and goes on; the id 0 with tables, or another id,
  // belongs to somebody else.
  if (app != kApplicationId && (app != 0 || tables != 0)) {
    char id[16];
    std::snprintf(id, sizeof id, "%#llx", static_cast<unsigned long long>(app));
    return Fail(error, path + ": another program's database (application id " + id +
                           "), not a play store; it is left as it is");
  }
  if (version > PlayStore::kSchemaVersion)
    return Fail(error, path + ": written by a newer version (schema " + std::to_string(version) +
                           ", this one knows " + std::to_string(PlayStore::kSchemaVersion) + ")");
  {
    // The argument 1 stops the check at its first finding. The block finalises the statement
    // before the mode is changed, because SQLite will not switch to WAL while another statement is
    // still reading.
    Statement check(db, "PRAGMA quick_check(1)");
    if (!check.Ready() || check.Step() != SQLITE_ROW)
      return Fail(error, path + ": damaged: " + sqlite3_errmsg(db) + "; it is left as it is");
    const std::string verdict = check.Text(0);
    if (verdict != "ok")
      return Fail(error, path + ": damaged: " + verdict + "; it is left as it is");
  }
  std::string reason;
  // WAL lets reports read while a batch is written, and FULL syncs the log at each commit, so a
  // committed batch outlasts a power cut.
  if (!Exec(db, "PRAGMA journal_mode=WAL", &reason) ||
      !Exec(db, "PRAGMA synchronous=FULL", &reason))
    return Fail(error, path + ": " + reason);
  if (!InWal(db)) return Fail(error, path + ": the database cannot be put in WAL mode here");
  if (app == kApplicationId && version == PlayStore::kSchemaVersion) return true;
  // The tables, the id and the version are set in one transaction, so a crash on the way leaves an
  // empty database rather than half a schema.
  const std::string create = std::string("BEGIN IMMEDIATE;") + kSchema +
                             "PRAGMA application_id=" + std::to_string(kApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(PlayStore::kSchemaVersion) +
                             ";COMMIT;";
  if (!Exec(db, create.c_str(), &reason)) {
    // Execution stops at the statement that failed, with the transaction possibly still open. The
    // reason is copied already, so this call cannot replace it.
    Exec(db, "ROLLBACK", nullptr);
    return Fail(error, path + ": cannot create the tables: " + reason);
  }
  return true;
}

// These fixed pieces of SQL go into the text of Sum's query, as a column cannot be bound like a
// value. A day is the first ten characters of the hour.
const char* KeyColumn(PlayKey key) {
  switch (key) {
    case PlayKey::Board: return "board";
    case PlayKey::File: return "file";
    case PlayKey::Day: return "substr(hour, 1, 10)";
    case PlayKey::Hour: return "hour";
  }
  return "board";
}

}  // namespace

std::unique_ptr<PlayStore> PlayStore::Open(const std::string& path, std::string* error) {
  bool empty = false;
  if (!LooksLikeSqlite(path, &empty, error)) return nullptr;
  sqlite3* writer = nullptr;
  // SQLITE_OPEN_CREATE is given only for a missing or empty file, so a database that vanishes
  // after the check is not replaced by a new one. NOMUTEX leaves it to the store to keep two
  // threads off one connection.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (empty ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &writer, flags, nullptr) != SQLITE_OK) {
    Fail(error, path + ": cannot be opened: " + (writer ? sqlite3_errmsg(writer) : "no memory"));
    Close(writer);
    return nullptr;
  }
  sqlite3_busy_timeout(writer, kBusyTimeoutMs);
  sqlite3_extended_result_codes(writer, 1);
  if (!CheckOrCreate(writer, path, error)) {
    Close(writer);
    return nullptr;
  }
  // The reader is opened second because the file and its tables exist only once the writer has
  // made them.
  sqlite3* reader = nullptr;
  if (sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    Fail(error, path + ": cannot be opened for reading: " +
                    (reader ? sqlite3_errmsg(reader) : "no memory"));
    Close(reader);
    Close(writer);
    return nullptr;
  }
  sqlite3_busy_timeout(reader, kBusyTimeoutMs);
  return std::unique_ptr<PlayStore>(new PlayStore(path, writer, reader));
}

PlayStore::PlayStore(std::string path, sqlite3* writer, sqlite3* reader)
    : path_(std::move(path)), writer_(writer), reader_(reader) {
  // Started in the body, the thread finds every member constructed, wherever it is declared.
  thread_ = std::thread([this] { WriteLoop(); });
}

PlayStore::~PlayStore() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so the thread cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // The thread may still write what is queued, so the connections are closed only after it has
  // ended.
  thread_.join();
  Close(reader_);
  Close(writer_);
}

void PlayStore::Add(PlayEntry entry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full queue drops the new entry and counts it as lost, rather than hold up the caller until
    // the disk keeps pace.
    if (queue_.size() >= kQueueCap) {
      ++counters_.lost;
      return;
    }
    queue_.push_back(std::move(entry));
  }
  wake_.notify_one();
}

bool PlayStore::Flush(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough, as the batch being written has left it already; writing_ stands
  // for that batch. False means that the time ran out first.
  return written_.wait_for(lock, timeout, [this] { return queue_.empty() && writing_ == 0; });
}

PlayCounters PlayStore::Counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}

// The entries are written in the order they came. A batch the database refuses (a full disk, a
// lock held too long) is kept and tried again, so that a passing fault loses nothing; on the
// way out, what is still queued is written once more before the store closes.
void PlayStore::WriteLoop() {
  std::vector<PlayEntry> batch;
  bool failing = false;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (batch.empty()) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends with an empty queue only when the store is stopping.
      if (queue_.empty()) return;  // stopping, and everything written
      while (!queue_.empty() && batch.size() < kBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // Set under the same lock that emptied the queue, so Flush never sees the entries in neither
      // place.
      writing_ = batch.size();
    }
    // Read before the write: if stopping begins while a batch is failing, that batch gets one more
    // try with this set, and is then given up so that the thread can end.
    const bool last_try = stopping_;
    // Add, Counters and Flush can take the mutex while the disk is busy.
    lock.unlock();
    uint64_t counted = 0, duplicates = 0;
    std::string error;
    const bool ok = WriteBatch(batch, &counted, &duplicates, &error);
    // The fault is logged when it begins and again when it ends, not at each try.
    if (!ok && !failing)
      std::fprintf(stderr, "kovane-fleet: the play store %s: %s; trying again\n", path_.c_str(),
                   error.c_str());
    if (ok && failing)
      std::fprintf(stderr, "kovane-fleet: the play store %s is written again\n", path_.c_str());
    failing = !ok;
    lock.lock();
    if (ok || last_try) {
      counters_.counted += counted;
      counters_.duplicates += duplicates;
      if (!ok) counters_.lost += batch.size();
      batch.clear();
      writing_ = 0;
      written_.notify_all();
    } else {
      // Add's wake-ups do not shorten this pause, since the condition looks at stopping_ alone;
      // the batch stays filled for the next round.
      wake_.wait_for(lock, kRetryPause, [this] { return stopping_; });
    }
  }
}

bool PlayStore::WriteBatch(const std::vector<PlayEntry>& batch, uint64_t* counted,
                           uint64_t* duplicates, std::string* error) {
  // Marks and sums are committed together or not at all, so a batch tried again after a failure
  // counts nothing twice.
  if (!Exec(writer_, "BEGIN IMMEDIATE", error)) return false;
  Statement mark(writer_, "SELECT seq FROM taken WHERE board = ?1 AND started = ?2");
  Statement take(writer_,
                 "INSERT INTO taken (board, started, seq) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (board, started) DO UPDATE SET seq = excluded.seq");
  // The first page of an hour, board and file makes a row; a later one adds to it: 8000 ms and
  // then 5000 ms give 2 pages and 13000 ms.
  Statement count(
      writer_,
      "INSERT INTO plays (hour, board, file, pages, shown_ms) VALUES (?1, ?2, ?3, 1, ?4) "
      "ON CONFLICT (hour, board, file) DO UPDATE SET pages = pages + 1, "
      "shown_ms = shown_ms + excluded.shown_ms");
  bool ok = mark.Ready() && take.Ready() && count.Ready();
  for (size_t i = 0; ok && i < batch.size(); ++i) {
    const PlayEntry& e = batch[i];
    mark.Bind(1, e.board);
    mark.Bind(2, e.started);
    const int found = mark.Step();
    // With the mark at 7, entries 5 and 7 count as duplicates, while 8 is counted and moves the
    // mark to 8. So the entries of one process must come in rising order. A restarted process has
    // another start and a mark of its own.
    const bool seen = found == SQLITE_ROW && mark.Int(0) >= e.seq;
    ok = found == SQLITE_ROW || found == SQLITE_DONE;
    mark.Reset();
    if (!ok) break;
    if (seen) {
      ++*duplicates;
      continue;
    }
    take.Bind(1, e.board);
    take.Bind(2, e.started);
    take.Bind(3, e.seq);
    // Thirteen characters reach to the end of the hour: "YYYY-MM-DD 14:07:09" gives "YYYY-MM-DD
    // 14".
    count.Bind(1, e.time.substr(0, 13));
    count.Bind(2, e.board);
    count.Bind(3, e.file);
    count.Bind(4, e.shown_ms);
    ok = take.Step() == SQLITE_DONE && count.Step() == SQLITE_DONE;
    take.Reset();
    count.Reset();
    // This is raised even if the step failed; both counts are set back to zero below in that case.
    ++*counted;
  }
  if (ok && Exec(writer_, "COMMIT", error)) return true;
  // A failed BEGIN or COMMIT has its reason from Exec; that of a failed statement must be fetched
  // before ROLLBACK replaces it.
  if (error && !ok) *error = sqlite3_errmsg(writer_);
  Exec(writer_, "ROLLBACK", nullptr);
  *counted = *duplicates = 0;
  return false;
}

bool PlayStore::Sum(const PlayQuery& query, std::vector<PlaySum>* out, std::string* error) {
  const std::string key = KeyColumn(query.key);
  const std::string group = query.per_board ? "board, " + key : key;
  // Without per_board, an empty text fills the board's place, so the rows have the same four
  // columns either way.
  const std::string sql = "SELECT " + std::string(query.per_board ? "board" : "''") + ", " + key +
                          ", sum(pages), sum(shown_ms) FROM plays WHERE hour >= ?1 AND hour < ?2 "
                          "AND (?3 = '' OR board = ?3) AND (?4 = '' OR file = ?4) "
                          "AND (?5 IS NULL OR board IN (SELECT value FROM json_each(?5))) "
                          "GROUP BY " +
                          group + " ORDER BY " + group;
  std::lock_guard<std::mutex> lock(reader_mutex_);
  Statement s(reader_, sql.c_str());
  if (!s.Ready()) return Fail(error, sqlite3_errmsg(reader_));
  // A day is the beginning of its own hours and sorts before them, so the first day is included
  // from hour 00.
  s.Bind(1, query.from_day);
  s.Bind(2, query.to_day + "~");  // past every hour of the last day ("YYYY-MM-DD HH")
  s.Bind(3, query.board);
  s.Bind(4, query.file);
  // Left unbound, the fifth parameter is NULL and its condition lets every board through; an empty
  // list is bound as "[]" and matches none.
  if (query.boards) s.Bind(5, nlohmann::json(*query.boards).dump());
  out->clear();
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) out->push_back({s.Text(0), s.Text(1), s.Int(2), s.Int(3)});
  // On a fault midway, *out keeps the rows read so far, so it is complete only when the result is
  // true.
  if (rc != SQLITE_DONE) return Fail(error, sqlite3_errmsg(reader_));
  return true;
}

}  // namespace remote::fleet_console
