// The fleet's commands on the board.
#include "remote/fleet/board_sink.h"

#include "remote/commands.h"
#include "formats/board_files.h"

namespace remote::fleet {

namespace {

// Its result is false on every call, so a caller can store the reason and return in one statement.
// The pointer is written unchecked: refusal must not be null.
bool Refuse(std::string* refusal, const std::string& reason) {
  *refusal = reason;
  return false;
}

}  // namespace

// Each kind but Picture returns from its own case. Picture, or a value outside the enum, reaches
// the refusal at the end.
bool BoardSink::Execute(const Command& command, std::string* refusal) {
  switch (command.kind) {
    case CommandKind::Stop: return Action(remote::BoardAction::Stop, refusal);
    case CommandKind::Start: return Action(remote::BoardAction::Start, refusal);
    case CommandKind::Next: return Action(remote::BoardAction::Next, refusal);
    case CommandKind::Alert: return Alert(command.text, refusal);
    case CommandKind::AlertOff: return AlertOff(refusal);
    // True here means only that the request was made; no result of the reload comes back through
    // this call.
    case CommandKind::Reload: link_.RequestReload(); return true;
    case CommandKind::Picture: break;  // answered by the fleet link itself, never sent here
  }
  return Refuse(refusal, "unknown command");
}

// The || calls Refuse only when the outcome is not ok, so *refusal stays untouched on success.
bool BoardSink::Action(remote::BoardAction action, std::string* refusal) {
  const remote::ActionOutcome outcome = remote::RunBoardAction(link_, action);
  return outcome.ok || Refuse(refusal, outcome.refusal);
}

bool BoardSink::Alert(const std::string& text, std::string* refusal) {
  if (alert_file_.empty()) return Refuse(refusal, "the board runs without an alert file");
  // CR LF, as the web console writes the alert: the board's own text files have them.
  const formats::TextWrite written = formats::WriteCodePageText(alert_file_, text, true);
  // Failed leaves the switch for the last return, so a result outside the enum is reported as a
  // failure too.
  switch (written.result) {
    case formats::TextWriteResult::Ok: return true;
    case formats::TextWriteResult::Unconvertible:
      return Refuse(refusal, "the alert cannot be shown: " + written.error);
    case formats::TextWriteResult::Failed: break;
  }
  return Refuse(refusal, "the alert file cannot be written: " + written.error);
}

bool BoardSink::AlertOff(std::string* refusal) {
  if (alert_file_.empty()) return Refuse(refusal, "the board runs without an alert file");
  // A missing file counts as success, so a repeated alert-off is taken as well.
  const formats::FileResult removed = formats::RemoveFile(alert_file_);
  return removed == formats::FileResult::Ok || removed == formats::FileResult::Missing ||
         Refuse(refusal, "the alert file cannot be removed");
}

}  // namespace remote::fleet
