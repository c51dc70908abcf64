// What the fleet console knows of each board: what it last said on the broker (its retained
// status record, its online word, its thumbnail), when its state changed, when it was last heard
// and when it last turned a page. Everything a board sends is untrusted: a record that is not
// a JSON object or is too large is refused, and the fields are kept as data only.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace remote::fleet_console {

using WallClock = std::chrono::system_clock;

// kovane/ID/online: "1" online, "0" stopped in order, "offline" vanished (its Last Will);
// Unknown before the board said which, or for a word that is none of them.
enum class BoardState { Online, Stopped, Vanished, Unknown };
// The order boards are listed in: offline first, then those with a problem, then the idle.
enum class Health { Offline, Problem, Idle, Ok };

const char* WordOfState(BoardState state);
const char* WordOfHealth(Health health);

struct BoardRecord {
  std::string id;
  BoardState state = BoardState::Unknown;
  // Null (epoch) when only a retained message told of it: the broker does not say when the
  // board sent it.
  WallClock::time_point since{}, last_seen{};
  WallClock::time_point page_since{};  // when the page last changed (or the board was first seen)
  nlohmann::json status;               // the last status record; null when none came
  std::shared_ptr<const std::string> screen;  // the latest thumbnail (PNG); null when none
  WallClock::time_point screen_at{};
};

class BoardTable {
 public:
  static constexpr size_t kMostBoards = 10'000;
  static constexpr size_t kMostStatusBytes = 16 * 1024;
  static constexpr size_t kMostScreenBytes = 64 * 1024;
  // A board that showed no new page for this long is idle (its programme's length is not in its
  // record, so one bound serves all).
  static constexpr std::chrono::minutes kIdleAfter{10};

  explicit BoardTable(std::function<WallClock::time_point()> now = WallClock::now);

  // What a message did to the table.
  enum class Change { None, Changed, Gone };
  // A message on kovane/ID/status, online or screen; retained: it came from the broker's store,
  // not from the board just now. An empty payload (a retained topic cleared) forgets what that
  // topic said; a board with nothing left is gone.
  Change Status(const std::string& id, const std::string& payload, bool retained);
  Change Online(const std::string& id, const std::string& payload, bool retained);
  Change Screen(const std::string& id, std::string payload, bool retained);
  // Heard from the board on another topic (a reply, a played entry): it is alive.
  void Heard(const std::string& id);

  std::optional<BoardRecord> Find(const std::string& id) const;
  std::vector<std::string> Ids() const;
  // Every board, health first (see Health), then by id.
  std::vector<BoardRecord> Listed() const;
  Health HealthOf(const BoardRecord& board) const;
  size_t Size() const;
  WallClock::time_point Now() const { return now_(); }

 private:
  BoardRecord* Entry(const std::string& id, bool retained, bool* refused);
  Change Forget(std::map<std::string, BoardRecord>::iterator it);

  std::function<WallClock::time_point()> now_;
  mutable std::mutex mutex_;
  std::map<std::string, BoardRecord> boards_;
};

// An ISO 8601 time in UTC ("2027-01-02T10:00:00Z"); null for the epoch (unknown).
nlohmann::json IsoTime(WallClock::time_point at);

// The board's record as /api/boards lists it: its id, state, times, the status fields the
// console shows (null when the board did not send them or sent something that is not a plain
// value), groups and health.
nlohmann::json BoardJson(const BoardRecord& board, Health health,
                         const std::vector<std::string>& groups);

}  // namespace remote::fleet_console
