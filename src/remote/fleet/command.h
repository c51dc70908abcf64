// The commands an operator sends a board through the broker, and the door they leave by.
#pragma once
#include <optional>
#include <string>

namespace remote::fleet {

// Picture is the fleet link's own (the full screen on kovane/ID/picture); the others go to the
// sink.
enum class CommandKind { Stop, Start, Next, Alert, AlertOff, Reload, Picture };

struct Command {
  CommandKind kind = CommandKind::Stop;
  std::string text;  // Alert only: the alert's text, UTF-8 (checked by the JSON parser)
};

// Where commands go. The integrator wires it to the same path as the web console's commands
// (keys into the board link's queue, the alert file written atomically), so a command from the
// fleet can do nothing a web operator could not.
// Called on the fleet link's network thread, one command at a time: it must return quickly
// and never wait for the board.
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // True when the command was taken; false with *refusal saying why not (sent to the operator).
  virtual bool Execute(const Command& command, std::string* refusal) = 0;
};

// A parsed command message: `id` is the sender's id as JSON text ("null" when it sent none),
// echoed in the reply. With `error` set, the command was refused before it reached the sink.
struct CommandMessage {
  std::string id = "null";
  std::optional<Command> command;
  std::string error;
};

// {"cmd": "stop"|"start"|"next"|"alert"|"alert-off"|"reload"|"picture", "id": ..., "text": "..."}
CommandMessage ParseCommand(const std::string& payload);

// The reply for kovane/ID/reply: {"id": ..., "board": ID, "ok": true}, or for a command not
// taken "ok": false and the "reason".
std::string ReplyJson(const std::string& id_json, const std::string& board_id, bool taken,
                      const std::string& reason);

}  // namespace remote::fleet
