// The commands the fleet console sent and each board's answer: waiting until the board replies
// on kovane/ID/reply, ok or refused (with the board's reason), or no_answer once kWait has
// passed without a reply. A late reply still counts: the board did take or refuse it.
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "remote/fleet_console/board_table.h"

namespace remote::fleet_console {

enum class Answer { Waiting, Ok, Refused, NoAnswer };
const char* WordOfAnswer(Answer answer);

// What an operator may send: the names of the board's commands.
inline constexpr const char* kCommandNames[] = {"stop",   "start", "next",
                                                "reload", "alert", "alert-off"};
bool KnownCommand(const std::string& what);
// The longest alert text a command carries (or a preview draws), in bytes of UTF-8.
inline constexpr size_t kMostAlertBytes = 4096;

struct BoardAnswer {
  std::string board;
  Answer answer = Answer::Waiting;
  std::string reason;
};

struct SentCommand {
  std::string id;  // "cmjy1k3s0-17": the book's stamp, then the count
  std::string what;
  WallClock::time_point sent;
  std::chrono::steady_clock::time_point sent_steady;
  std::vector<BoardAnswer> boards;
};

// One answer that changed, for the event stream.
struct AnswerChange {
  std::string command;
  BoardAnswer answer;
};

class CommandBook {
 public:
  using Steady = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kWait{10};
  static constexpr size_t kKept = 1000;             // the oldest commands are forgotten past this
  static constexpr size_t kMostReasonBytes = 1024;  // of a board's reason, kept

  explicit CommandBook(std::function<Steady::time_point()> now = Steady::now,
                       std::function<WallClock::time_point()> wall = WallClock::now);

  // A new command to boards, every one waiting; returns its id. Ids hold the time the book was
  // made (in milliseconds, base 36), so that a console started again never gives an id of
  // before: a reply to a command of an earlier run matches nothing.
  std::string Add(const std::string& what, const std::vector<std::string>& boards);
  // A board's reply to command id: the answer that changed, or nothing when the book holds no
  // such command for that board.
  std::optional<AnswerChange> Reply(const std::string& id, const std::string& board, bool ok,
                                    const std::string& reason);
  // Turns the answers waiting past kWait into no_answer, and returns them.
  std::vector<AnswerChange> Expire();
  // The command as it stands (expired answers already turned).
  std::optional<SentCommand> Find(const std::string& id);

 private:
  std::vector<AnswerChange> ExpireLocked();

  std::function<Steady::time_point()> now_;
  std::function<WallClock::time_point()> wall_;
  std::mutex mutex_;
  std::string prefix_;  // "c" and the stamp, then "-"
  uint64_t next_ = 1;
  std::deque<SentCommand> sent_;
};

// The command's message for kovane/ID/cmd: {"cmd": what, "id": id, "text": text (alert only)}.
std::string CommandPayload(const std::string& id, const std::string& what, const std::string& text);

nlohmann::json CommandJson(const SentCommand& command);
nlohmann::json AnswerJson(const AnswerChange& change);

}  // namespace remote::fleet_console
