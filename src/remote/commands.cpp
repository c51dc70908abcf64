// The keys of the run commands, by the board's mode.
#include "remote/commands.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "formats/key_names.h"

namespace remote {
namespace {

// The keys as the board's own keyboard gives them (the one table of key codes).
uint16_t Named(const char* name) { return static_cast<uint16_t>(formats::KeyCodeOfName(name)); }

// What an operator at the board would press, by the status record's "mode": Space during a
// page's wait pauses it and the next Space ends it; Esc leaves the run for the main menu, whose
// C opens the run's line and Enter starts it. A paused board takes no key but the Space that
// ends the pause: start is that Space alone (the run goes on with the next page, none skipped),
// stop is that Space and Esc. No entry: not possible in that mode (a dialog, the title screen,
// start-up, start on a running board).
struct ActionKeys {
  BoardAction action;
  const char* mode;
  std::vector<uint16_t> keys;
};

const std::vector<ActionKeys>& ActionTable() {
  static const std::vector<ActionKeys> table = {
      {BoardAction::Stop, "running", {Named("Esc")}},
      {BoardAction::Stop, "paused", {Named("Space"), Named("Esc")}},
      {BoardAction::Start, "menu", {formats::KeyCodeOfByte('C'), Named("Enter")}},
      {BoardAction::Start, "paused", {Named("Space")}},
      {BoardAction::Next, "running", {Named("Space"), Named("Space")}},
      {BoardAction::Next, "paused", {Named("Space")}},
  };
  return table;
}

std::string ModeOf(const std::string& status_json) {
  const nlohmann::json status = nlohmann::json::parse(status_json, nullptr, false);
  if (!status.is_object() || !status.contains("mode") || !status["mode"].is_string()) return "";
  return status["mode"].get<std::string>();
}

}  // namespace

std::optional<BoardAction> ActionByPath(std::string_view path) {
  if (path == "run/stop") return BoardAction::Stop;
  if (path == "run/start") return BoardAction::Start;
  if (path == "page/next") return BoardAction::Next;
  return std::nullopt;
}

ActionOutcome RunBoardAction(BoardLink& link, BoardAction action) {
  ActionOutcome outcome;
  outcome.mode = ModeOf(link.Latest().status_json);
  for (const ActionKeys& entry : ActionTable()) {
    if (action != entry.action || outcome.mode != entry.mode) continue;
    link.PushKeys(entry.keys);
    outcome.pressed = entry.keys.size();
    return outcome;
  }
  outcome.refusal = "not possible while the board is " +
                    (outcome.mode.empty() ? std::string("starting") : outcome.mode);
  return outcome;
}

}  // namespace remote
