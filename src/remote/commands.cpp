// The keys of the run commands, by the board's mode.
#include "remote/commands.h"

#include <vector>

#include "formats/key_names.h"

namespace remote {
namespace {

// The keys as the board's own keyboard gives them (the one table of key codes).
uint16_t Named(const char* name) { return static_cast<uint16_t>(formats::KeyCodeOfName(name)); }

// What an operator at the board would press, by the board's mode: Space during a
// page's wait pauses it and the next Space ends it; Esc leaves the run for the main menu, whose
// C opens the run's line and Enter starts it. A paused board takes no key but the Space that
// ends the pause: start is that Space alone (the run goes on with the next page, none skipped),
// stop is that Space and Esc. No entry: not possible in that mode (a dialog, the title screen,
// start-up, start on a running board).
struct ActionKeys {
  BoardAction action;
  BoardMode mode;
  std::vector<uint16_t> keys;
};

const std::vector<ActionKeys>& ActionTable() {
  static const std::vector<ActionKeys> table = {
      {BoardAction::Stop, BoardMode::Running, {Named("Esc")}},
      {BoardAction::Stop, BoardMode::Paused, {Named("Space"), Named("Esc")}},
      {BoardAction::Start, BoardMode::Menu, {formats::KeyCodeOfByte('C'), Named("Enter")}},
      {BoardAction::Start, BoardMode::Paused, {Named("Space")}},
      {BoardAction::Next, BoardMode::Running, {Named("Space"), Named("Space")}},
      {BoardAction::Next, BoardMode::Paused, {Named("Space")}},
  };
  return table;
}

}  // namespace

ActionOutcome RunBoardAction(BoardLink& link, BoardAction action) {
  ActionOutcome outcome;
  const std::optional<BoardStatus> status = link.Latest().status;
  if (status) outcome.mode = status->mode;
  for (const ActionKeys& entry : ActionTable()) {
    if (action != entry.action || outcome.mode != entry.mode) continue;
    link.PushKeys(entry.keys);
    outcome.pressed = entry.keys.size();
    outcome.ok = true;
    return outcome;
  }
  outcome.refusal = "not possible while the board is " +
                    std::string(outcome.mode ? ModeWord(*outcome.mode) : "starting");
  return outcome;
}

}  // namespace remote
