// The script parser: every line is checked before the program starts.
#include "hosts/headless/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/key_names.h"
#include "text/codepage.h"

namespace hosts::headless {
namespace {

constexpr int64_t kMaxWaitSeconds = 1000000000;     // about 31 years
constexpr int64_t kMaxScriptMs = 1000000000000000;  // keeps every sum far from overflow

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Hex(char32_t ch) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
  return buffer;
}

// Decimal seconds, such as 2, 0.5 or .25, to milliseconds (rounded); -1 when malformed.
int64_t ParseSeconds(std::string_view s) {
  int64_t whole = 0;
  size_t i = 0, digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (s[i] - '0');
    // Tested after each digit, so whole is at most 1000000000 before the next one and the product
    // stays near 10^10, well inside 64 bits however long the number is.
    if (whole > kMaxWaitSeconds) return -1;
  }
  int64_t ms = whole * 1000;
  if (i < s.size() && s[i] == '.') {
    ++i;
    // Weight of the next decimal in milliseconds: 100, 10, 1. For .25 the digits add 200 and 50,
    // giving 250. The fourth decimal only decides the rounding, and later ones are checked as
    // digits but otherwise ignored, so 0.0005 gives 1 and 0.00049 gives 0.
    int64_t scale = 100;
    bool round_up = false;
    for (size_t k = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits, ++k) {
      if (k < 3) {
        ms += (s[i] - '0') * scale;
        scale /= 10;
      } else if (k == 3) {
        round_up = s[i] >= '5';
      }
    }
    if (round_up) ++ms;
  }
  // Refuses an empty string, a lone dot and anything left over, such as a sign or a unit; 2.
  // passes as 2000.
  if (digits == 0 || i != s.size()) return -1;
  return ms;
}

// Holding Ctrl turns a letter into its control character, as the BIOS reports it.
uint16_t WithCtrl(uint16_t code, bool ctrl) {
  const char c = static_cast<char>(code & 0xFF);
  if (!ctrl || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return code;
  // Clears the character's upper three bits and keeps the scan code in the high byte: c (0x63) and
  // C (0x43) both give 3.
  return static_cast<uint16_t>((code & 0xFF00) | (c & 0x1F));
}

// Handles one line per call to Line and appends its events to the caller's Script. The clock and
// the Ctrl state carry over from line to line, so lines must come in script order. A failed line
// may leave some events behind, which is why ParseScript gives it a local Script.
class Parser {
 public:
  Parser(const std::string& file, Script* script, ScriptError* error)
      : file_(file), script_(script), error_(error) {}

  bool Line(std::string_view line, int number) {
    line_ = number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') return true;
    // Only the leading blanks go here, since trailing ones are part of what type sends. The search
    // cannot fail: trimmed was not empty.
    line = line.substr(line.find_first_not_of(" \t"));
    const size_t cut = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, cut);
    // The text of type is everything after the one blank that follows the command.
    const std::string_view rest =
        cut == std::string_view::npos ? std::string_view() : line.substr(cut + 1);
    const std::string_view argument = Trim(rest);
    if (command == "key") return Need(command, argument) && Key(argument);
    // Takes rest untrimmed, so extra blanks are typed as they stand, and type followed by two
    // spaces sends one space instead of failing in Need.
    if (command == "type") return Need(command, rest) && Type(rest);
    if (command == "ctrl") return Need(command, argument) && Ctrl(argument);
    if (command == "wait") return Need(command, argument) && Wait(argument);
    if (command == "shot")
      return Need(command, argument) && File(ScriptEvent::Kind::Shot, argument);
    if (command == "text")
      return Need(command, argument) && File(ScriptEvent::Kind::Text, argument);
    return Fail("unknown command '" + std::string(command) + "'");
  }

  int64_t now_ms() const { return now_ms_; }

 private:
  bool Fail(const std::string& reason) {
    *error_ = ScriptError{file_, line_, reason};
    return false;
  }

  bool Need(std::string_view command, std::string_view argument) {
    return !argument.empty() || Fail("missing argument to '" + std::string(command) + "'");
  }

  void Push(ScriptEvent::Kind kind, uint16_t key = 0, std::string path = {}) {
    // Only Wait moves now_ms_, so all events between two waits carry the same time and their order
    // in the vector tells them apart.
    script_->events.push_back(ScriptEvent{kind, now_ms_, key, std::move(path), line_});
  }

  // One character of typed text as a key; false (with the error) when it cannot be typed.
  bool CharacterKey(char32_t ch) {
    if (ch >= 0x0300 && ch <= 0x036F)
      return Fail("combining mark " + Hex(ch) + ": write the letters precomposed (NFC)");
    int byte = -1;
    if (ch == '\t' || (ch >= 0x20 && ch < 0x7F)) {
      byte = static_cast<int>(ch);  // the keyboard's own characters, whatever the code page shows
    } else if (ch >= 0x80) {
      byte = text::FromUnicode(ch);
    }
    if (byte < 0 || (byte < 0x20 && byte != '\t'))
      return Fail("character " + Hex(ch) + " cannot be typed: the code page has no such letter");
    // A Vietnamese letter has no key of its own on the US layout: scan code 0.
    const uint16_t code = ch < 0x80 ? formats::KeyCodeOfByte(static_cast<uint8_t>(byte))
                                    : static_cast<uint16_t>(byte);
    Push(ScriptEvent::Kind::Key, WithCtrl(code, ctrl_));
    return true;
  }

  bool Key(std::string_view argument) {
    char32_t ch = 0;
    const int used = text::DecodeUtf8(argument.data(), argument.size(), &ch);
    // A single whole character goes the way of typed text, Ctrl included. Anything longer is
    // looked up as a name, and its code is pushed unchanged even while Ctrl is down.
    if (used > 0 && static_cast<size_t>(used) == argument.size()) return CharacterKey(ch);
    const int code = formats::KeyCodeOfName(argument);
    if (code < 0) return Fail("unknown key name '" + std::string(argument) + "'");
    Push(ScriptEvent::Kind::Key, static_cast<uint16_t>(code));
    return true;
  }

  bool Type(std::string_view text) {
    while (!text.empty()) {
      char32_t ch = 0;
      const int used = text::DecodeUtf8(text.data(), text.size(), &ch);
      if (used <= 0) return Fail("the text is not UTF-8");
      if (!CharacterKey(ch)) return false;
      text.remove_prefix(static_cast<size_t>(used));
    }
    return true;
  }

  bool Ctrl(std::string_view argument) {
    if (argument == "down") {
      // Remembered for CharacterKey on later lines, until ctrl up; the event is pushed as well,
      // even when Ctrl is already down.
      ctrl_ = true;
      Push(ScriptEvent::Kind::CtrlDown);
    } else if (argument == "up") {
      ctrl_ = false;
      Push(ScriptEvent::Kind::CtrlUp);
    } else {
      return Fail("ctrl takes down or up, not '" + std::string(argument) + "'");
    }
    return true;
  }

  bool Wait(std::string_view argument) {
    const int64_t ms = ParseSeconds(argument);
    if (ms < 0) return Fail("bad number '" + std::string(argument) + "': seconds such as 2 or 0.5");
    // The sum cannot overflow before this test: now_ms_ is at most 10^15 and one wait adds about
    // 10^12 at most.
    if (now_ms_ + ms > kMaxScriptMs) return Fail("the script runs too long");
    now_ms_ += ms;
    return true;
  }

  bool File(ScriptEvent::Kind kind, std::string_view path) {
    Push(kind, 0, std::string(path));
    return true;
  }

  const std::string& file_;
  Script* script_;
  ScriptError* error_;
  int line_ = 0;
  int64_t now_ms_ = 0;
  bool ctrl_ = false;
};

}  // namespace

std::string ScriptError::Message() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

bool ParseScript(std::string_view text, const std::string& file_name, Script* script,
                 ScriptError* error) {
  Script parsed;
  Parser parser(file_name, &parsed, error);
  int number = 0;
  while (!text.empty() || number == 0) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!parser.Line(line, ++number)) return false;
    // The last line had no newline. A text that ends in one leaves the loop through the while
    // condition instead, so no extra empty line is counted.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  parsed.end_ms = parser.now_ms();
  *script = std::move(parsed);
  return true;
}

bool LoadScript(const std::string& path, Script* script, ScriptError* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = ScriptError{path, 0, std::strerror(errno)};
    return false;
  }
  std::string content;
  char buffer[4096];
  size_t n = 0;
  // The size is tested before each read, so an endless file stops at most one buffer past the
  // limit, and that excess is what the later size test detects.
  while (content.size() <= kMaxScriptBytes && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    content.append(buffer, n);
  // Read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *error = ScriptError{path, 0, "cannot read the script"};
    return false;
  }
  if (content.size() > kMaxScriptBytes) {
    *error = ScriptError{path, 0, "too large"};
    return false;
  }
  return ParseScript(content, path, script, error);
}

}  // namespace hosts::headless
