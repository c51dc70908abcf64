// Fuzz target for the fleet's command messages, which come from the broker: any payload is a
// command or a refusal, never both; the id echoed in the reply is JSON, and the reply is a JSON
// object that carries that id, the board and whether the command was taken.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "remote/fleet/command.h"

#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string payload(reinterpret_cast<const char*>(data), size);
  const remote::fleet::CommandMessage message = remote::fleet::ParseCommand(payload);
  Check(message.command.has_value() == message.error.empty());
  if (message.command && message.command->kind == remote::fleet::CommandKind::Alert)
    Check(!message.command->text.empty());
  if (message.command && message.command->kind != remote::fleet::CommandKind::Alert)
    Check(message.command->text.empty());

  const nlohmann::json id = nlohmann::json::parse(message.id, nullptr, false);
  Check(!id.is_discarded() && (id.is_null() || id.is_string() || id.is_number()));
  const struct {
    bool taken;
    std::string reason;
  } replies[] = {{true, ""}, {false, message.error}};
  for (const auto& r : replies) {
    const nlohmann::json reply = nlohmann::json::parse(
        remote::fleet::ReplyJson(message.id, "b1", r.taken, r.reason), nullptr, false);
    Check(reply.is_object() && reply["board"] == "b1" && reply["id"] == id);
    Check(reply["ok"] == r.taken);
    Check(r.taken ? !reply.contains("reason") : reply["reason"] == r.reason);
  }
  return 0;
}
