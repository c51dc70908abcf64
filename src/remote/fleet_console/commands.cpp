// The book of sent commands.
#include "remote/fleet_console/commands.h"

#include <algorithm>

namespace remote::fleet_console {

// Keeps the commands sent to boards and turns them into the messages and JSON that others send on.
// Add records a command with every board waiting and gives the id that goes into CommandPayload.
// The board's reply brings that id back to Reply, while Expire closes the answers that stayed
// waiting too long. One mutex guards the list, and callers get copies, which AnswerJson and
// CommandJson write out without the lock.
const char* WordOfAnswer(Answer answer) {
  switch (answer) {
    case Answer::Waiting: return "waiting";
    case Answer::Ok: return "ok";
    case Answer::Refused: return "refused";
    case Answer::NoAnswer: break;
  }
  return "no_answer";
}

bool KnownCommand(const std::string& what) {
  return std::ranges::any_of(kCommandNames, [&](const char* name) { return what == name; });
}

namespace {

// Digits come out lowest first and are put in front: 1000 gives 28, "s", then 27, "r", so "rs".
// The do-while makes 0 come out as "0" and not as an empty text.
std::string Base36(uint64_t n) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n != 0);
  return text;
}

}  // namespace

CommandBook::CommandBook(std::function<Steady::time_point()> now,
                         std::function<WallClock::time_point()> wall)
    : now_(std::move(now)), wall_(std::move(wall)) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(wall_().time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which would wrap to a huge number when made
  // unsigned; it is taken as 0.
  prefix_ = "c" + Base36(static_cast<uint64_t>(std::max<int64_t>(ms, 0))) + "-";
}

std::string CommandBook::Add(const std::string& what, const std::vector<std::string>& boards) {
  std::lock_guard<std::mutex> lock(mutex_);
  SentCommand command{prefix_ + std::to_string(next_++), what, wall_(), now_(), {}};
  for (const std::string& board : boards) command.boards.push_back({board, Answer::Waiting, {}});
  sent_.push_back(std::move(command));
  // The 1001st command pushes out the first; a reply to that one then finds nothing.
  if (sent_.size() > kKept) sent_.pop_front();
  return sent_.back().id;
}

// The answer is overwritten whatever it was, so a late reply turns NoAnswer into Ok or Refused,
// and a repeated reply is reported again.
std::optional<AnswerChange> CommandBook::Reply(const std::string& id, const std::string& board,
                                               bool ok, const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SentCommand& command : sent_) {
    if (command.id != id) continue;
    for (BoardAnswer& answer : command.boards) {
      if (answer.board != board) continue;
      answer.answer = ok ? Answer::Ok : Answer::Refused;
      // The cut is by bytes and may split a UTF-8 character, so the JSON needs the replacing error
      // handler when dumped.
      answer.reason = ok ? std::string() : reason.substr(0, kMostReasonBytes);
      return AnswerChange{id, answer};
    }
  }
  return std::nullopt;
}

// The caller must hold mutex_. The steady clock is used so that setting the wall clock neither
// hurries nor delays an expiry. An answer turned here is no longer Waiting, so it is returned only
// once.
std::vector<AnswerChange> CommandBook::ExpireLocked() {
  std::vector<AnswerChange> expired;
  const Steady::time_point now = now_();
  for (SentCommand& command : sent_) {
    if (now - command.sent_steady < kWait) continue;
    for (BoardAnswer& answer : command.boards) {
      if (answer.answer != Answer::Waiting) continue;
      answer.answer = Answer::NoAnswer;
      expired.push_back({command.id, answer});
    }
  }
  return expired;
}

std::vector<AnswerChange> CommandBook::Expire() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ExpireLocked();
}

std::optional<SentCommand> CommandBook::Find(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  ExpireLocked();
  for (const SentCommand& command : sent_)
    if (command.id == id) return command;
  return std::nullopt;
}

std::string CommandPayload(const std::string& id, const std::string& what,
                           const std::string& text) {
  nlohmann::json message = {{"cmd", what}, {"id", id}};
  if (what == "alert") message["text"] = text;
  // Text that is not valid UTF-8 has its bad bytes replaced; by default dump would throw.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json AnswerJson(const AnswerChange& change) {
  return {{"command", change.command},
          {"board", change.answer.board},
          {"answer", WordOfAnswer(change.answer.answer)},
          {"reason", change.answer.reason.empty() ? nlohmann::json(nullptr)
                                                  : nlohmann::json(change.answer.reason)}};
}

nlohmann::json CommandJson(const SentCommand& command) {
  // Made an array explicitly, so that a command to no boards shows [] and not null.
  nlohmann::json boards = nlohmann::json::array();
  for (const BoardAnswer& a : command.boards)
    boards.push_back(
        {{"id", a.board},
         {"answer", WordOfAnswer(a.answer)},
         {"reason", a.reason.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.reason)}});
  return {{"command", command.id},
          {"what", command.what},
          {"sent", IsoTime(command.sent)},
          {"boards", boards}};
}

}  // namespace remote::fleet_console
