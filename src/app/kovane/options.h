// The command line of kovane, and the reading of words and the shared options (--start) that
// every program of ours uses, so that they cannot drift apart.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app::kovane {

// The words of a command line, read the same way by every program: "--name=value" or
// "--name value"; "--" ends the options; "-" and every word after "--" is a file name.
class CommandLine {
 public:
  CommandLine(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  struct Word {
    std::string name;         // "--name" of an option; empty for a file name
    std::string text;         // the file name, or the value written after '='
    bool has_inline = false;  // an option written as --name=value
  };
  // The next word; false when none is left.
  bool Next(Word* word);
  // The value of the option just read: its inline part, else the next word (false: none left).
  bool Value(const Word& option, std::string* value);

 private:
  int argc_;
  const char* const* argv_;
  int i_ = 0;
  bool options_ended_ = false;
};

enum class ClockChoice : uint8_t { Default, Virtual, Real };

struct Options {
  bool headless = false;
  std::string script;  // --script FILE; empty: no script
  ClockChoice clock = ClockChoice::Default;
  int64_t start_epoch_ms = -1;  // --start, as Unix milliseconds; -1: not given
  bool fullscreen = false;
  int scale = 0;  // 0: the largest that fits
  int rotate = 0;
  bool autorun = false;  // --autorun: the title key, then C and Enter, typed for us
  std::string schedule;  // --schedule FILE; empty: none
  std::string alert;     // --alert FILE (the fleet's alert command writes it); empty: none
  std::vector<std::pair<char, std::string>> drives;  // --drive C=DIR, in order
  std::string journal;                               // --journal FILE; empty: none
  std::string web;                                   // --web ADDR:PORT; empty: no console
  std::string web_users, web_cert, web_key;          // --web-users, --web-cert, --web-key
  int web_idle_s = 0;  // --web-idle SECONDS: a session's idle expiry; 0: the console's own
  std::vector<std::string> web_hosts;   // --web-host NAME, repeatable: names the console answers
  std::vector<std::string> positional;  // programme, settings, ...

  // The fleet link: --mqtt URL and --board-id ID come together; --mqtt-auth FILE needs them.
  std::string mqtt_url, board_id, mqtt_auth;
};

enum class ParseOutcome : uint8_t { Run, Help, Version, Error };

// What an option's value is, which says how the parser takes it.
enum class OptionKind : uint8_t {
  Switch,        // no value: sets `flag`
  Word,          // a word into `text`; empty is refused ("needs a value")
  FileName,      // a file name into `text`; empty is refused ("needs a file name")
  Checked,       // a value of its own form, taken by `read`
  Help,          // ends the parse: show the help
  Version,       // ends the parse: show the version
  EndOfOptions,  // "--", which the word reader takes; listed for the help only
};

// One option of kovane: the parser, --help and the manual page's list are all made from the
// table of these (OptionTable), so that none of them names an option the others lack.
struct OptionEntry {
  const char* name;             // "--scale"
  const char* alias = nullptr;  // another spelling the parser takes, not shown ("-h")
  const char* value = nullptr;  // the value's name in the help ("N", "FILE"); none for a switch
  OptionKind kind = OptionKind::Switch;
  bool Options::*flag = nullptr;         // Switch
  std::string Options::*text = nullptr;  // Word, FileName
  // Checked: takes the value into options; false with *error saying what is wrong.
  bool (*read)(const std::string& value, Options* options, std::string* error) = nullptr;
  // The help's lines, '\n' between them; nullptr: described together with the next option,
  // whose entry then names both ("--web-cert FILE, --web-key FILE").
  const char* help = nullptr;
};

// Every option, in the order --help lists them.
std::span<const OptionEntry> OptionTable();

// Parses argv[1..argc-1]. Options may stand before or after the file names; "--" ends them.
// Error: *error says what is wrong, in words for the user.
ParseOutcome ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// "YYYY-MM-DD HH:MM:SS" in local time to Unix milliseconds; false for anything else,
// impossible dates (2025-02-30) included.
bool ParseStartTime(const std::string& text, int64_t* epoch_ms);

// A stretch of time: whole seconds, or a whole number followed by m, h or d; to
// milliseconds. False for anything else, nothing and zero included.
bool ParseDuration(const std::string& text, int64_t* ms);

std::string UsageText();
std::string VersionText();  // what --version prints
std::string_view VersionNumber();

}  // namespace app::kovane
