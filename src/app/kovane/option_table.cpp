// The options of kovane, each stated once with its value and its help, and --help made from them.
#include <cctype>

#include "app/kovane/options.h"

namespace app::kovane {
namespace {

// Stores the message and returns false, so that a reader can refuse a value in a single return
// statement.
bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// Takes decimal digits alone: a sign, a blank or an empty text is refused, while leading zeros
// pass. *value is written on success only.
bool ParseInt(const std::string& text, int* value) {
  // Six digits at most keep the result within 999999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// ---- the readers of the values that have a form of their own

bool ReadClock(const std::string& value, Options* o, std::string* error) {
  // The match is exact, case included, and a refused word leaves o->clock as it was.
  if (value == "real") o->clock = ClockChoice::Real;
  else if (value == "virtual") o->clock = ClockChoice::Virtual;
  else return Fail(error, "--clock takes real or virtual, not '" + value + "'");
  return true;
}

bool ReadStart(const std::string& value, Options* o, std::string* error) {
  // ParseStartTime writes the field only for a time it accepts, so a refused text leaves the start
  // untouched.
  if (ParseStartTime(value, &o->start_epoch_ms)) return true;
  return Fail(error, "--start takes a local time from 1970 on as \"YYYY-MM-DD HH:MM:SS\", not '" +
                         value + "'");
}

bool ReadScale(const std::string& value, Options* o, std::string* error) {
  // ParseInt lets no negative number through, so the upper bound is enough, and 0 passes with its
  // own meaning. The number is stored before the bound is tested: after --scale 17 the field holds
  // 17 although the option is refused, so the Options must not be used once parsing has reported
  // an error.
  if (ParseInt(value, &o->scale) && o->scale <= 16) return true;
  return Fail(error,
              "--scale takes a whole number from 1 to 16 (0: fit the screen), not '" + value + "'");
}

bool ReadRotate(const std::string& value, Options* o, std::string* error) {
  // Read into a local first, so that o->rotate only ever receives one of the four angles; 45 is a
  // number but never reaches it.
  int r = -1;
  if (!ParseInt(value, &r) || (r != 0 && r != 90 && r != 180 && r != 270))
    return Fail(error, "--rotate takes 0, 90, 180 or 270, not '" + value + "'");
  o->rotate = r;
  return true;
}

bool ReadDrive(const std::string& value, Options* o, std::string* error) {
  // Three characters are the least that holds a letter, the equals sign and a directory of one
  // character. The cast matters because isalpha is undefined for a negative char, which a byte
  // above 127 can be.
  if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=')
    return Fail(error, "--drive takes LETTER=DIRECTORY, such as C=/srv/news, not '" + value + "'");
  // c=/srv/news is kept as the pair 'C' and "/srv/news". Each use adds a pair, even for a letter
  // already given, and main maps them in that order. Whether the directory exists is not looked at
  // here.
  o->drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                         value.substr(2));
  return true;
}

bool ReadWebIdle(const std::string& value, Options* o, std::string* error) {
  // Zero has to be refused: ParseOptions takes a web_idle_s above 0 as the sign that the option
  // was given. The upper limit is the 999999 that ParseInt can return.
  if (ParseInt(value, &o->web_idle_s) && o->web_idle_s >= 1) return true;
  return Fail(error, "--web-idle takes a number of seconds from 1, not '" + value + "'");
}

// A name or an address literal, without a port: what a Host header names.
bool ReadWebHost(const std::string& value, Options* o, std::string* error) {
  // The colon is not among the characters, so board1.lan:8080 is refused for its port.
  const bool plain = !value.empty() && value.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789.-") == std::string::npos;
  // The search starts after the opening bracket and must stop at the closing one, the last
  // character. For [fd00::5], nine characters long, it stops at index 8. A port after the bracket
  // fails the test of the last character, and [] fails the test of the size.
  const bool v6 = value.size() > 2 && value.front() == '[' && value.back() == ']' &&
                  value.find_first_not_of("0123456789abcdefABCDEF:.", 1) == value.size() - 1;
  if (!plain && !v6)
    return Fail(error,
                "--web-host takes a host name or address without a port, such as board1.lan or "
                "[fd00::5], not '" +
                    value + "'");
  o->web_hosts.push_back(value);
  return true;
}

using K = OptionKind;
using O = Options;

// The parser and the help both read this table, so an option added here is accepted and listed at
// once. The order is the order of the help. The kind decides which member the parser follows: flag
// for a switch, read for Checked, text for Word and FileName; an entry whose kind and member
// disagree would make it follow a null pointer. Entries with a flag leave the kind at its default.
const OptionEntry kOptions[] = {
    {.name = "--headless",
     .flag = &O::headless,
     .help = "run without a window, keys and screenshots from a script"},
    {.name = "--script",
     .value = "FILE",
     .kind = K::FileName,
     .text = &O::script,
     .help = "the headless script (key, type, ctrl, wait, shot, text)"},
    {.name = "--clock",
     .value = "real|virtual",
     .kind = K::Checked,
     .read = ReadClock,
     .help = "headless clock: virtual (default) takes no time to wait"},
    {.name = "--start",
     .value = "\"YYYY-MM-DD HH:MM:SS\"",
     .kind = K::Checked,
     .read = ReadStart,
     .help = "the headless clock's start, local time (default: now)"},
    {.name = "--fullscreen", .flag = &O::fullscreen, .help = "fill the screen with the window"},
    {.name = "--scale",
     .value = "N",
     .kind = K::Checked,
     .read = ReadScale,
     .help = "enlarge the window N times (default: the largest that fits)"},
    {.name = "--rotate",
     .value = "0|90|180|270",
     .kind = K::Checked,
     .read = ReadRotate,
     .help = "turn the picture for a screen mounted on its side"},
    {.name = "--drive",
     .value = "C=DIR",
     .kind = K::Checked,
     .read = ReadDrive,
     .help = "take DOS drive letter C in file names as directory DIR\n"
             "(may be given more than once)"},
    {.name = "--journal",
     .value = "FILE",
     .kind = K::Word,
     .text = &O::journal,
     .help = "proof of play: one JSON line per page shown, appended to\n"
             "FILE (rotated at 1 MB, the last 4 kept as FILE.1 ...)"},
    {.name = "--web",
     .value = "ADDR:PORT",
     .kind = K::Word,
     .text = &O::web,
     .help = "the web console (127.0.0.1:8080; port 0 picks a free one);\n"
             "without --web-users only loopback, read-only"},
    {.name = "--web-users",
     .value = "FILE",
     .kind = K::Word,
     .text = &O::web_users,
     .help = "its users and roles (kovane-passwd FILE NAME ROLE; mode 0600)"},
    {.name = "--web-cert", .value = "FILE", .kind = K::Word, .text = &O::web_cert},
    {.name = "--web-key",
     .value = "FILE",
     .kind = K::Word,
     .text = &O::web_key,
     .help = "serve HTTPS only, with this PEM certificate and key"},
    {.name = "--web-idle",
     .value = "SECONDS",
     .kind = K::Checked,
     .read = ReadWebIdle,
     .help = "a session ends after this long unused (default 1800)"},
    {.name = "--web-host",
     .value = "NAME",
     .kind = K::Checked,
     .read = ReadWebHost,
     .help = "a host name the console answers to beside localhost and\n"
             "its address, e.g. board1.lan (may be given more than once)"},
    {.name = "--autorun",
     .flag = &O::autorun,
     .help = "start the run at once, as if the operator had passed the\n"
             "title screen and chosen Run (for unattended boards); the\n"
             "programme repeats, and is tried again every 10 s when it\n"
             "cannot run, until the operator stops it with T or Esc"},
    {.name = "--mqtt",
     .value = "URL",
     .kind = K::Word,
     .text = &O::mqtt_url,
     .help = "report to the fleet's MQTT broker and take its commands:\n"
             "mqtts://HOST[:PORT] (TLS), or mqtt://HOST[:PORT] on a\n"
             "trusted network only; needs --board-id"},
    {.name = "--board-id",
     .value = "ID",
     .kind = K::Word,
     .text = &O::board_id,
     .help = "the board's name in the fleet (letters, digits, - and _)"},
    {.name = "--mqtt-auth",
     .value = "FILE",
     .kind = K::Word,
     .text = &O::mqtt_auth,
     .help = "the broker credentials (mode 0600): see docs/fleet.md"},
    {.name = "--schedule",
     .value = "FILE",
     .kind = K::FileName,
     .text = &O::schedule,
     .help = "programmes by weekday and time of day, one rule a line:\n"
             "DAYS HH:MM-HH:MM PROGRAMME (DAYS: * Mon-Fri T2,T4 CN ...;\n"
             "PROGRAMME - blanks the screen; `default PROGRAMME` for the\n"
             "rest), e.g. `Mon-Fri 07:00-09:00 MORNING.CT`; the file is\n"
             "read again whenever it changes"},
    {.name = "--alert",
     .value = "FILE",
     .kind = K::FileName,
     .text = &O::alert,
     .help = "while FILE exists and is not empty, its pages take the\n"
             "screen in a loop (`KHAN CAP` on the board), e.g.\n"
             "--alert /srv/kovane/alert.txt"},
    {.name = "--help", .alias = "-h", .kind = K::Help, .help = "show this help and leave"},
    {.name = "--version", .kind = K::Version, .help = "show the version and leave"},
    {.name = "--",
     .kind = K::EndOfOptions,
     .help = "end of options: the words that follow are file names"},
};

// The help's columns: an entry's name and value from the third, its help from the 26th.
constexpr size_t kIndent = 2;
// Counted from 0, so 25 characters stand before the help. A heading may fill 24 of them, indent
// included, and still keep one blank before its help.
constexpr size_t kHelpColumn = 25;

// An option without a value has a null value pointer and shows its name alone. The alias is not
// shown.
std::string Heading(const OptionEntry& option) {
  return option.value ? std::string(option.name) + " " + option.value : option.name;
}

// One entry: the heading, and the help beside it when it leaves a blank before the help's
// column, else on the lines below.
std::string Entry(const std::string& heading, std::string_view help) {
  std::string out(kIndent, ' ');
  out += heading;
  // "--rotate 0|90|180|270" makes 23 characters with the indent and is padded with 2 blanks;
  // "--web-cert FILE, --web-key FILE" makes 33, so its help starts on the next line.
  if (out.size() + 1 > kHelpColumn) out += "\n" + std::string(kHelpColumn, ' ');
  else out.append(kHelpColumn - out.size(), ' ');
  // Each pass copies one line of the help. The loop ends from inside, after the last line, so that
  // the padding for a next line is added only when there is one.
  for (size_t at = 0;;) {
    // find gives npos on the last line, and min turns that into the end of the text.
    const size_t end = std::min(help.find('\n', at), help.size());
    out += help.substr(at, end - at);
    out += '\n';
    if (end == help.size()) return out;
    out.append(kHelpColumn, ' ');
    at = end + 1;
  }
}

}  // namespace

// The span points into the constant array, so pointers to its entries stay good for the whole run.
std::span<const OptionEntry> OptionTable() { return kOptions; }

std::string UsageText() {
  std::string text =
      "Usage: kovane [OPTIONS] [PROGRAMME [SETTINGS]]\n"
      "Shows the news files listed in PROGRAMME page by page; SETTINGS is a settings file.\n"
      "\n"
      "Options:\n";
  // Headings gather here until an entry brings a help text.
  std::string heading;
  for (const OptionEntry& option : kOptions) {
    heading += (heading.empty() ? "" : ", ") + Heading(option);
    // An entry without help shares the text of the next one that has it: --web-cert is held back
    // and printed with --web-key as one heading. Such an entry must therefore not come last, or
    // its heading would never be printed.
    if (!option.help) continue;
    text += Entry(heading, option.help);
    heading.clear();
  }
  return text +
         "\n"
         "News and programme files may be written in the code page or in UTF-8 (with or\n"
         "without a byte order mark): UTF-8 is turned into the code page when a file is\n"
         "opened, and a character the code page cannot hold shows as ? and is reported;\n"
         "e.g. a programme line `tin.txt` naming a file saved as UTF-8 by any editor.\n";
}

}  // namespace app::kovane
