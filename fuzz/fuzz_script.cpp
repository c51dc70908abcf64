// Fuzzes the headless script parser, then types the parsed keys into line input. A parsed
// script's times never go back and its lines exist; a refused one names a line and a reason;
// line input never writes past its buffer whatever keys come.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/conio/console.h"
#include "hosts/headless/script.h"
#include "machine/machine.h"

namespace {

int CountLines(std::string_view text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

void TypeInto(const hosts::headless::Script& script) {
  machine::machine = machine::Machine{};
  // Room is kept for the Enter below.
  for (const auto& event : script.events)
    if (event.kind == hosts::headless::ScriptEvent::Kind::Key &&
        machine::machine.kbd.queue.Size() + 1 < machine::kKeyPortCapacity)
      machine::machine.kbd.queue.Offer(event.key);
  machine::machine.kbd.queue.Offer(0x1C0D);  // every line ends, so gets never blocks
  char buffer[12];
  while (!machine::machine.kbd.queue.Empty()) {
    std::memset(buffer, 0x55, sizeof buffer);
    dos::gets(buffer, 8);
    if (std::strlen(buffer) > 7 || buffer[8] != 0x55) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hosts::headless::Script script;
  hosts::headless::ScriptError error;
  const int lines = CountLines(text);
  if (!hosts::headless::ParseScript(text, "fuzz", &script, &error)) {
    if (error.line < 1 || error.line > lines || error.reason.empty()) std::abort();
    return 0;
  }
  int64_t previous = 0;
  for (const auto& event : script.events) {
    if (event.at_ms < previous || event.line < 1 || event.line > lines) std::abort();
    const bool picture = event.kind == hosts::headless::ScriptEvent::Kind::Shot ||
                         event.kind == hosts::headless::ScriptEvent::Kind::Text;
    if (picture && event.path.empty()) std::abort();
    previous = event.at_ms;
  }
  TypeInto(script);
  return 0;
}
