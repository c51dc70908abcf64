// Command messages from JSON, replies to JSON.
#include "remote/fleet/command.h"

#include <nlohmann/json.hpp>

namespace remote::fleet {
namespace {

using nlohmann::json;

// Bigger messages are refused unread: an alert is a few lines, not a book.
constexpr size_t kMaxPayload = 16 * 1024;

struct Name {
  const char* text;
  CommandKind kind;
};
// Names match exactly, case included: "Stop" is an unknown command.
constexpr Name kNames[] = {
    {"stop", CommandKind::Stop},          {"start", CommandKind::Start},
    {"next", CommandKind::Next},          {"alert", CommandKind::Alert},
    {"alert-off", CommandKind::AlertOff}, {"reload", CommandKind::Reload},
    {"picture", CommandKind::Picture},
};

}  // namespace

// The id is read before cmd and text are checked, so those refusals still carry it. A payload that
// is too large or no object is refused earlier, with the id left at "null".
CommandMessage ParseCommand(const std::string& payload) {
  CommandMessage out;
  if (payload.size() > kMaxPayload) {
    out.error = "command too large";
    return out;
  }
  // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
  json message = json::parse(payload, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    out.error = "not a JSON object";
    return out;
  }
  if (message.contains("id")) {
    const json& id = message["id"];
    // dump keeps the JSON form, so the string "7" and the number 7 stay distinct in the reply.
    if (id.is_string() || id.is_number()) out.id = id.dump();
  }
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) {
    out.error = "no \"cmd\"";
    return out;
  }
  Command command;
  // A new Command has the kind Stop, so without this flag an unknown name would stop the board.
  bool known = false;
  for (const Name& name : kNames) {
    if (*cmd == name.text) {
      command.kind = name.kind;
      known = true;
    }
  }
  if (!known) {
    out.error = "unknown command";
    return out;
  }
  if (command.kind == CommandKind::Alert) {
    auto text = message.find("text");
    if (text == message.end() || !text->is_string() || text->get<std::string>().empty()) {
      out.error = "alert needs a \"text\"";
      return out;
    }
    command.text = text->get<std::string>();
  }
  out.command = command;
  return out;
}

std::string ReplyJson(const std::string& id_json, const std::string& board_id, bool taken,
                      const std::string& reason) {
  json reply = json::object();
  // Parsing the id text again puts it in as a value, not as a quoted string; unparsable text
  // becomes null.
  reply["id"] = json::parse(id_json, nullptr, false);
  if (reply["id"].is_discarded()) reply["id"] = nullptr;
  reply["board"] = board_id;
  reply["ok"] = taken;
  if (!taken) reply["reason"] = reason;
  return reply.dump();
}

}  // namespace remote::fleet
