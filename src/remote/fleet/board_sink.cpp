// The fleet's commands on the board.
#include "remote/fleet/board_sink.h"

#include "remote/commands.h"
#include "formats/board_files.h"

namespace fleet {

std::string BoardSink::Execute(const Command& command) {
  switch (command.kind) {
    case CommandKind::Stop: return remote::RunBoardAction(link_, remote::BoardAction::Stop).refusal;
    case CommandKind::Start:
      return remote::RunBoardAction(link_, remote::BoardAction::Start).refusal;
    case CommandKind::Next: return remote::RunBoardAction(link_, remote::BoardAction::Next).refusal;
    case CommandKind::Alert: return Alert(command.text);
    case CommandKind::AlertOff: return AlertOff();
    case CommandKind::Reload: link_.RequestReload(); return "";
  }
  return "unknown command";
}

std::string BoardSink::Alert(const std::string& text) {
  if (alert_file_.empty()) return "the board runs without an alert file";
  // CR LF, as the web console writes the alert: the board's own text files have them.
  const formats::TextWrite written = formats::WriteCodePageText(alert_file_, text, true);
  switch (written.result) {
    case formats::TextWriteResult::Ok: return "";
    case formats::TextWriteResult::Unconvertible:
      return "the alert cannot be shown: " + written.error;
    case formats::TextWriteResult::Failed: break;
  }
  return "the alert file cannot be written: " + written.error;
}

std::string BoardSink::AlertOff() {
  if (alert_file_.empty()) return "the board runs without an alert file";
  const formats::FileResult removed = formats::RemoveFile(alert_file_);
  if (removed == formats::FileResult::Ok || removed == formats::FileResult::Missing) return "";
  return "the alert file cannot be removed";
}

}  // namespace fleet
