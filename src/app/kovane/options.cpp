// Command-line parsing: the words of every program, the options of kovane.
#include "app/kovane/options.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace kovane {

bool CommandLine::Next(Word* word) {
  for (;;) {
    if (++i_ >= argc_) return false;
    const std::string arg = argv_[i_];
    *word = Word{};
    if (options_ended_ || arg.size() < 2 || arg[0] != '-') {
      word->text = arg;
      return true;
    }
    if (arg == "--") {
      options_ended_ = true;
      continue;
    }
    const size_t eq = arg.find('=');
    word->name = arg.substr(0, eq);
    word->has_inline = eq != std::string::npos;
    if (word->has_inline) word->text = arg.substr(eq + 1);
    return true;
  }
}

bool CommandLine::Value(const Word& option, std::string* value) {
  if (option.has_inline) {
    *value = option.text;
    return true;
  }
  if (i_ + 1 >= argc_) return false;
  *value = argv_[++i_];
  return true;
}

namespace {

bool ParseInt(const std::string& text, int* value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

class ArgReader {
 public:
  ArgReader(int argc, const char* const* argv, Options* options, std::string* error)
      : words_(argc, argv), o_(options), error_(error) {}

  ParseOutcome Run() {
    CommandLine::Word word;
    while (words_.Next(&word)) {
      if (word.name.empty()) {
        o_->positional.push_back(word.text);
        continue;
      }
      const ParseOutcome outcome = Option(word);
      if (outcome != ParseOutcome::Run) return outcome;
    }
    return ParseOutcome::Run;
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  ParseOutcome Option(const CommandLine::Word& word) {
    const std::string& name = word.name;
    const bool has_inline = word.has_inline;
    if (name == "--help" || name == "-h") return ParseOutcome::Help;
    if (name == "--version") return ParseOutcome::Version;
    bool* flag = name == "--headless"     ? &o_->headless
                 : name == "--fullscreen" ? &o_->fullscreen
                 : name == "--autorun"    ? &o_->autorun
                                          : nullptr;
    if (flag) {
      if (has_inline) return Error("option " + name + " takes no value");
      *flag = true;
      return ParseOutcome::Run;
    }
    const bool known = name == "--script" || name == "--clock" || name == "--start" ||
                       name == "--scale" || name == "--rotate" || name == "--drive" ||
                       name == "--journal" || name.starts_with("--web") || name == "--schedule" ||
                       name == "--alert" || FleetOption(name);
    if (!known) return Error("unknown option " + name);
    std::string value;
    if (!words_.Value(word, &value)) return Error("option " + name + " needs a value");
    return Valued(name, value) ? ParseOutcome::Run : ParseOutcome::Error;
  }

  ParseOutcome Error(const std::string& message) {
    Fail(message);
    return ParseOutcome::Error;
  }

  // ---- the fleet link's options
  static bool FleetOption(const std::string& name) {
    return name == "--mqtt" || name == "--board-id" || name == "--mqtt-auth";
  }
  bool FleetValued(const std::string& name, const std::string& value) {
    if (value.empty()) return Fail(name + " needs a value");
    std::string& field = name == "--mqtt"       ? o_->mqtt_url
                         : name == "--board-id" ? o_->board_id
                                                : o_->mqtt_auth;
    field = value;
    return true;
  }

 public:
  // The options that only make sense together.
  bool FleetComplete() {
    if (o_->mqtt_url.empty() != o_->board_id.empty())
      return Fail(o_->mqtt_url.empty() ? "--board-id needs --mqtt" : "--mqtt needs --board-id");
    if (!o_->mqtt_auth.empty() && o_->mqtt_url.empty()) return Fail("--mqtt-auth needs --mqtt");
    return true;
  }

 private:
  // ---- the fleet link's options end

  bool Valued(const std::string& name, const std::string& value) {
    if (FleetOption(name)) return FleetValued(name, value);
    if (name == "--script") {
      if (value.empty()) return Fail("--script needs a file name");
      o_->script = value;
    } else if (name == "--clock") {
      if (value == "real") o_->clock = ClockChoice::Real;
      else if (value == "virtual") o_->clock = ClockChoice::Virtual;
      else return Fail("--clock takes real or virtual, not '" + value + "'");
    } else if (name == "--start") {
      if (!ParseStartTime(value, &o_->start_epoch_ms))
        return Fail("--start takes a local time from 1970 on as \"YYYY-MM-DD HH:MM:SS\", not '" +
                    value + "'");
    } else if (name == "--schedule" || name == "--alert") {
      if (value.empty()) return Fail(name + " needs a file name");
      (name == "--schedule" ? o_->schedule : o_->alert) = value;
    } else if (name == "--scale") {
      if (!ParseInt(value, &o_->scale) || o_->scale > 16)
        return Fail("--scale takes a whole number from 1 to 16 (0: fit the screen), not '" + value +
                    "'");
    } else if (name == "--rotate") {
      int r = -1;
      if (!ParseInt(value, &r) || (r != 0 && r != 90 && r != 180 && r != 270))
        return Fail("--rotate takes 0, 90, 180 or 270, not '" + value + "'");
      o_->rotate = r;
    } else if (name != "--drive") {
      return FileOption(name, value);
    } else {
      if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
          value[1] != '=')
        return Fail("--drive takes LETTER=DIRECTORY, such as C=/srv/news, not '" + value + "'");
      o_->drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                              value.substr(2));
    }
    return true;
  }

  bool FileOption(const std::string& name, const std::string& value) {
    if (name == "--web-idle") {
      if (!ParseInt(value, &o_->web_idle_s) || o_->web_idle_s < 1)
        return Fail("--web-idle takes a number of seconds from 1, not '" + value + "'");
      return true;
    }
    if (name == "--web-host") {
      // A name or an address literal, without a port: what a Host header names.
      const bool plain =
          !value.empty() && value.find_first_not_of(
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789.-") == std::string::npos;
      const bool v6 = value.size() > 2 && value.front() == '[' && value.back() == ']' &&
                      value.find_first_not_of("0123456789abcdefABCDEF:.", 1) == value.size() - 1;
      if (!plain && !v6)
        return Fail(
            "--web-host takes a host name or address without a port, such as "
            "board1.lan or [fd00::5], not '" +
            value + "'");
      o_->web_hosts.push_back(value);
      return true;
    }
    std::string* field = name == "--journal"     ? &o_->journal
                         : name == "--web"       ? &o_->web
                         : name == "--web-users" ? &o_->web_users
                         : name == "--web-cert"  ? &o_->web_cert
                         : name == "--web-key"   ? &o_->web_key
                                                 : nullptr;
    if (!field) return Fail("unknown option " + name);
    if (value.empty()) return Fail(name + " needs a value");
    *field = value;
    return true;
  }

  CommandLine words_;
  Options* o_;
  std::string* error_;
};

}  // namespace

ParseOutcome ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  *options = Options{};
  ArgReader reader(argc, argv, options, error);
  const ParseOutcome outcome = reader.Run();
  if (outcome != ParseOutcome::Run) return outcome;
  if (!reader.FleetComplete()) return ParseOutcome::Error;
  const bool web_detail = !options->web_users.empty() || !options->web_cert.empty() ||
                          !options->web_key.empty() || options->web_idle_s > 0 ||
                          !options->web_hosts.empty();
  if (options->web.empty() && web_detail) {
    *error = "--web-users, --web-cert, --web-key, --web-idle and --web-host apply with --web only";
    return ParseOutcome::Error;
  }
  // The console's keys come at any time: a virtual clock would not wait for them.
  if (!options->web.empty() && options->headless && options->clock != ClockChoice::Real) {
    *error = "--web with --headless needs --clock real";
    return ParseOutcome::Error;
  }
  return outcome;
}

bool ParseStartTime(const std::string& text, int64_t* epoch_ms) {
  int year, month, day, hour, minute, second;
  char tail = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month,
                                       &day, &hour, &minute, &second, &tail) != 6)
    return false;
  for (size_t k : {4u, 7u})
    if (text[k] != '-') return false;
  if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
  for (size_t k = 0; k < text.size(); ++k)
    if (k != 4 && k != 7 && k != 10 && k != 13 && k != 16 &&
        !std::isdigit(static_cast<unsigned char>(text[k])))
      return false;
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const time_t t = std::mktime(&local);
  // mktime normalises 02-30 to 03-02: a date that does not survive the round trip is no date.
  // A time before 1970 cannot be the clock's start (a negative start means none was given),
  // so it is refused rather than silently replaced by the present.
  if (t < 0 || local.tm_year != year - 1900 || local.tm_mon != month - 1 || local.tm_mday != day ||
      local.tm_min != minute || local.tm_sec != second)
    return false;
  *epoch_ms = static_cast<int64_t>(t) * 1000;
  return true;
}

bool ParseDuration(const std::string& text, int64_t* ms) {
  std::string digits = text;
  int64_t unit = 1000;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'm': unit = 60 * 1000; break;
      case 'h': unit = 3600 * 1000; break;
      case 'd': unit = 86400 * 1000; break;
      default: unit = 0; break;
    }
    if (unit != 0) digits.pop_back();
    else unit = 1000;
  }
  // At most nine digits: a stretch of years in seconds, and no overflow with any unit.
  if (digits.empty() || digits.size() > 9) return false;
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n == 0) return false;
  *ms = n * unit;
  return true;
}

std::string UsageText() {
  return "Usage: kovane [OPTIONS] [PROGRAMME [SETTINGS]]\n"
         "Shows the news files listed in PROGRAMME page by page; SETTINGS is a settings file.\n"
         "\n"
         "Options:\n"
         "  --headless             run without a window, keys and screenshots from a script\n"
         "  --script FILE          the headless script (key, type, ctrl, wait, shot, text)\n"
         "  --clock real|virtual   headless clock: virtual (default) takes no time to wait\n"
         "  --start \"YYYY-MM-DD HH:MM:SS\"\n"
         "                         the headless clock's start, local time (default: now)\n"
         "  --fullscreen           fill the screen with the window\n"
         "  --scale N              enlarge the window N times (default: the largest that fits)\n"
         "  --rotate 0|90|180|270  turn the picture for a screen mounted on its side\n"
         "  --drive C=DIR          take DOS drive letter C in file names as directory DIR\n"
         "                         (may be given more than once)\n"
         "  --journal FILE         proof of play: one JSON line per page shown, appended to\n"
         "                         FILE (rotated at 1 MB, the last 4 kept as FILE.1 ...)\n"
         "  --web ADDR:PORT        the web console (127.0.0.1:8080; port 0 picks a free one);\n"
         "                         without --web-users only loopback, read-only\n"
         "  --web-users FILE       its users and roles (kovane-passwd FILE NAME ROLE; mode 0600)\n"
         "  --web-cert FILE, --web-key FILE\n"
         "                         serve HTTPS only, with this PEM certificate and key\n"
         "  --web-idle SECONDS     a session ends after this long unused (default 1800)\n"
         "  --web-host NAME        a host name the console answers to beside localhost and\n"
         "                         its address, e.g. board1.lan (may be given more than once)\n"
         "  --autorun              start the run at once, as if the operator had passed the\n"
         "                         title screen and chosen Run (for unattended boards); the\n"
         "                         programme repeats, and is tried again every 10 s when it\n"
         "                         cannot run, until the operator stops it with T or Esc\n"
         "  --mqtt URL             report to the fleet's MQTT broker and take its commands:\n"
         "                         mqtts://HOST[:PORT] (TLS), or mqtt://HOST[:PORT] on a\n"
         "                         trusted network only; needs --board-id\n"
         "  --board-id ID          the board's name in the fleet (letters, digits, - and _)\n"
         "  --mqtt-auth FILE       the broker credentials (mode 0600): see docs/fleet.md\n"
         "  --schedule FILE        programmes by weekday and time of day, one rule a line:\n"
         "                         DAYS HH:MM-HH:MM PROGRAMME (DAYS: * Mon-Fri T2,T4 CN ...;\n"
         "                         PROGRAMME - blanks the screen; `default PROGRAMME` for the\n"
         "                         rest), e.g. `Mon-Fri 07:00-09:00 MORNING.CT`; the file is\n"
         "                         read again whenever it changes\n"
         "  --alert FILE           while FILE exists and is not empty, its pages take the\n"
         "                         screen in a loop (`KHAN CAP` on the board), e.g.\n"
         "                         --alert /srv/kovane/alert.txt\n"
         "  --help                 show this help and leave\n"
         "  --version              show the version and leave\n"
         "  --                     end of options: the words that follow are file names\n"
         "\n"
         "News and programme files may be written in the code page or in UTF-8 (with or\n"
         "without a byte order mark): UTF-8 is turned into the code page when a file is\n"
         "opened, and a character the code page cannot hold shows as ? and is reported;\n"
         "e.g. a programme line `tin.txt` naming a file saved as UTF-8 by any editor.\n";
}

std::string VersionText() { return "kovane 0.1.0\n"; }

}  // namespace kovane
