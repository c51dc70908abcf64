// The headless host's script: one command a line (key, type, ctrl, wait, shot, text), parsed
// whole before the program starts into events on the script's clock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::headless {

struct ScriptEvent {
  enum class Kind : uint8_t { Key, CtrlDown, CtrlUp, Shot, Text };
  Kind kind = Kind::Key;
  int64_t at_ms = 0;  // script time: milliseconds since the program started
  uint16_t key = 0;   // Key: the BIOS code, (scan << 8) | character
  std::string path;   // Shot, Text: the file to write
  int line = 0;       // where the command stands in the script
};

struct Script {
  std::vector<ScriptEvent> events;  // in script order, so at_ms never decreases
  int64_t end_ms = 0;               // the script's time after its last command (its waits included)
};

struct ScriptError {
  std::string file;
  int line = 0;  // 0: the file itself (it could not be read)
  std::string reason;
  std::string Message() const;  // "FILE:LINE: reason"
};

// Parses a whole script; false with *error at the first bad line (nothing else is kept).
bool ParseScript(std::string_view text, const std::string& file_name, Script* script,
                 ScriptError* error);
// Reads and parses the script file at path. A script is at most kMaxScriptBytes long: a longer
// file (or a device such as /dev/zero) is refused as too large.
constexpr size_t kMaxScriptBytes = 1 << 20;
bool LoadScript(const std::string& path, Script* script, ScriptError* error);

}  // namespace hosts::headless
