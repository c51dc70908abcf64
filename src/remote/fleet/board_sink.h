// The fleet's commands carried out on the real board, by the same paths as the web console's:
// stop, start and next press the keys of remote/commands.h; alert writes the alert file as the
// console's PUT /api/alert does (strict conversion, atomic write) and alert-off removes it;
// reload asks the board, through the board link, to read its programme again at once.
#pragma once
#include <string>

#include "remote/board_link.h"
#include "remote/commands.h"
#include "remote/fleet/command.h"

namespace remote::fleet {

class BoardSink final : public CommandSink {
 public:
  // alert_file: the board's --alert file; empty: alerts are refused.
  BoardSink(remote::BoardLink& link, std::string alert_file)
      : link_(link), alert_file_(std::move(alert_file)) {}

  bool Execute(const Command& command, std::string* refusal) override;

 private:
  bool Action(remote::BoardAction action, std::string* refusal);
  bool Alert(const std::string& text, std::string* refusal);
  bool AlertOff(std::string* refusal);

  remote::BoardLink& link_;
  std::string alert_file_;
};

}  // namespace remote::fleet
