// The board table's state changes and its order.
#include "remote/fleet_console/board_table.h"

#include <algorithm>
#include <ctime>

namespace remote::fleet_console {
namespace {

// The status fields the console shows, as the board's record names them.
constexpr const char* kShownFields[] = {"mode",     "programme", "news",    "page",    "countdown",
                                        "schedule", "alert",     "problem", "version", "release"};
// Counted in bytes, not characters; it bounds what one field can add to an event or a listing.
constexpr size_t kMostFieldBytes = 1024;

// A default-constructed time stands for "not known" throughout the table, and IsoTime turns it
// into null.
bool Epoch(WallClock::time_point at) { return at == WallClock::time_point{}; }

// A plain value of a record (string, number, bool), cut to a sane length; null otherwise.
nlohmann::json Plain(const nlohmann::json& record, const char* field) {
  // Covers the null status of a board that has sent no record yet, which PageKey, HasProblem and
  // BoardJson pass in unchecked.
  if (!record.is_object()) return nullptr;
  const auto it = record.find(field);
  if (it == record.end()) return nullptr;
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // A string of 1500 bytes keeps its first 1024. The cut can fall inside a UTF-8 character, so
    // whoever dumps the result needs the replacing error handler, as TellBoard uses.
    return text.size() <= kMostFieldBytes ? *it : nlohmann::json(text.substr(0, kMostFieldBytes));
  }
  if (it->is_number() || it->is_boolean()) return *it;
  return nullptr;
}

// What tells one page from the next in a record.
nlohmann::json PageKey(const nlohmann::json& record) {
  // An array of three, where a missing field is null: {"news":"a","page":2} gives ["a",2,null]. A
  // difference in one of the three is enough to count as a new page.
  return {Plain(record, "news"), Plain(record, "page"), Plain(record, "pages_shown")};
}

// Only a non-empty string counts; a problem sent as a number, a bool or an object leaves the
// board's health alone.
bool HasProblem(const nlohmann::json& record) {
  const nlohmann::json problem = Plain(record, "problem");
  return problem.is_string() && !problem.get_ref<const std::string&>().empty();
}

// The match is exact, and the words differ from those WordOfState gives out: "offline" comes in as
// Vanished and leaves as "vanished".
BoardState StateOfWord(const std::string& word) {
  if (word == "1") return BoardState::Online;
  if (word == "0") return BoardState::Stopped;
  if (word == "offline") return BoardState::Vanished;
  return BoardState::Unknown;
}

}  // namespace

const char* WordOfState(BoardState state) {
  switch (state) {
    case BoardState::Online: return "online";
    case BoardState::Stopped: return "stopped";
    case BoardState::Vanished: return "vanished";
    case BoardState::Unknown: break;
  }
  return "unknown";
}

const char* WordOfHealth(Health health) {
  switch (health) {
    case Health::Offline: return "offline";
    case Health::Problem: return "problem";
    case Health::Idle: return "idle";
    case Health::Ok: break;
  }
  return "ok";
}

// The clock is called while mutex_ is held, so it must not call back into the table.
BoardTable::BoardTable(std::function<WallClock::time_point()> now) : now_(std::move(now)) {}

// Finds or creates the board's entry and notes that it was heard. The caller must hold mutex_ and
// use the pointer only while it does. The result is null exactly when *refused is true.
BoardRecord* BoardTable::Entry(const std::string& id, bool retained, bool* refused) {
  *refused = false;
  auto it = boards_.find(id);
  if (it == boards_.end()) {
    // A full table turns away new ids only; boards already in it go on being updated.
    if (boards_.size() >= kMostBoards) {
      *refused = true;
      return nullptr;
    }
    it = boards_.emplace(id, BoardRecord{}).first;
    it->second.id = id;
    // Set for a retained message too: left at the epoch, the board would count as idle as soon as
    // it was online.
    it->second.page_since = now_();
    if (!retained) it->second.since = now_();  // first heard: its state holds since then
  }
  // A message from the broker's store does not show that the board is alive now, so it leaves
  // last_seen as it was.
  if (!retained) it->second.last_seen = now_();
  return &it->second;
}

// Called with mutex_ held, after the caller has cleared its own part. The entry goes only when
// status, state and thumbnail are all unset, and the iterator is then no longer valid. Clearing
// the status of a board that still has a thumbnail gives Changed.
BoardTable::Change BoardTable::Forget(std::map<std::string, BoardRecord>::iterator it) {
  const BoardRecord& b = it->second;
  if (b.status.is_null() && b.state == BoardState::Unknown && !b.screen) {
    boards_.erase(it);
    return Change::Gone;
  }
  return Change::Changed;
}

// The size and the parse are checked before Entry, so a refused payload neither creates a board
// nor moves last_seen.
BoardTable::Change BoardTable::Status(const std::string& id, const std::string& payload,
                                      bool retained) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (payload.empty()) {
    const auto it = boards_.find(id);
    if (it == boards_.end()) return Change::None;
    it->second.status = nullptr;
    return Forget(it);
  }
  if (payload.size() > kMostStatusBytes) return Change::None;
  // With exceptions turned off, a malformed payload gives a discarded value, which fails the
  // is_object test below.
  nlohmann::json record = nlohmann::json::parse(payload, nullptr, false);
  if (!record.is_object()) return Change::None;
  bool refused = false;
  BoardRecord* b = Entry(id, retained, &refused);
  if (refused) return Change::None;
  // Must come before the move below, while b->status still holds the previous record. A record
  // that repeats the same page leaves page_since alone, so the idle time keeps running.
  if (PageKey(record) != PageKey(b->status)) b->page_since = now_();
  b->status = std::move(record);
  return Change::Changed;
}

BoardTable::Change BoardTable::Online(const std::string& id, const std::string& payload,
                                      bool retained) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (payload.empty()) {
    const auto it = boards_.find(id);
    if (it == boards_.end()) return Change::None;
    it->second.state = BoardState::Unknown;
    return Forget(it);
  }
  bool refused = false;
  BoardRecord* b = Entry(id, retained, &refused);
  if (refused) return Change::None;
  const BoardState state = StateOfWord(payload);
  // The early return also keeps since: a retained "1" brought again by a new subscription does not
  // wipe a time already known.
  if (state == b->state) return Change::Changed;  // heard again: last_seen moved
  b->state = state;
  b->since = retained ? WallClock::time_point{} : now_();
  // A board that comes back is given its programme's time again before it counts as idle.
  if (state == BoardState::Online) b->page_since = now_();
  return Change::Changed;
}

BoardTable::Change BoardTable::Screen(const std::string& id, std::string payload, bool retained) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (payload.empty()) {
    const auto it = boards_.find(id);
    if (it == boards_.end()) return Change::None;
    it->second.screen.reset();
    it->second.screen_at = {};
    return Forget(it);
  }
  if (payload.size() > kMostScreenBytes) return Change::None;
  bool refused = false;
  BoardRecord* b = Entry(id, retained, &refused);
  if (refused) return Change::None;
  // Copies of the record share these bytes instead of duplicating up to 64 KiB each. A new
  // thumbnail replaces the pointer, so a copy taken earlier keeps its old picture.
  b->screen = std::make_shared<const std::string>(std::move(payload));
  // This is when the console received the thumbnail, for a retained one too.
  b->screen_at = now_();
  return Change::Changed;
}

// An id not in the table is ignored: only status, online and screen messages create a board.
void BoardTable::Heard(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = boards_.find(id);
  if (it != boards_.end()) it->second.last_seen = now_();
}

std::optional<BoardRecord> BoardTable::Find(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = boards_.find(id);
  if (it == boards_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> BoardTable::Ids() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> ids;
  ids.reserve(boards_.size());
  for (const auto& [id, board] : boards_) ids.push_back(id);
  return ids;
}

// Takes no lock, because Listed calls it with mutex_ already held; other callers should pass a
// copy, such as Find returns. The order of the tests matters: a stopped board with a problem is
// Offline, not Problem.
Health BoardTable::HealthOf(const BoardRecord& board) const {
  if (board.state != BoardState::Online) return Health::Offline;
  if (HasProblem(board.status)) return Health::Problem;
  // Strictly more than the bound: at exactly 10 minutes the board is still Ok.
  if (now_() - board.page_since > kIdleAfter) return Health::Idle;
  return Health::Ok;
}

std::vector<BoardRecord> BoardTable::Listed() const {
  // Health is worked out once per board and stored beside it, since it depends on the clock and
  // must not change during the sort. Only the copying needs the lock.
  std::vector<std::pair<Health, BoardRecord>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all.reserve(boards_.size());
    for (const auto& [id, board] : boards_) all.emplace_back(HealthOf(board), board);
  }
  // The map gave them by id; a stable sort by health keeps that order within each.
  std::ranges::stable_sort(all, {}, [](const auto& entry) { return entry.first; });
  std::vector<BoardRecord> listed;
  listed.reserve(all.size());
  for (auto& entry : all) listed.push_back(std::move(entry.second));
  return listed;
}

size_t BoardTable::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boards_.size();
}

nlohmann::json IsoTime(WallClock::time_point at) {
  if (Epoch(at)) return nullptr;
  const std::time_t seconds = WallClock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

nlohmann::json BoardJson(const BoardRecord& board, Health health,
                         const std::vector<std::string>& groups) {
  nlohmann::json out = {
      {"id", board.id},
      {"online", board.state == BoardState::Online},
      {"state", WordOfState(board.state)},
      {"since", IsoTime(board.since)},
      {"last_seen", IsoTime(board.last_seen)},
      {"groups", groups},
      {"health", WordOfHealth(health)},
      {"screen_at", board.screen ? IsoTime(board.screen_at) : nlohmann::json(nullptr)},
  };
  // Each field is set even when absent from the record, so readers find the same keys for every
  // board.
  for (const char* field : kShownFields) out[field] = Plain(board.status, field);
  return out;
}

}  // namespace remote::fleet_console
