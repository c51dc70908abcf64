// Command-line parsing: the words of every program, the options of kovane (as their table,
// option_table.cpp, says).
#include "app/kovane/options.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace app::kovane {

// Hands out one word per call and false at the end. A file name comes with an empty name and its
// text; an option comes with its name, and with text only if an equals sign was in the word. i_
// stays on the word handed out, which is where Value goes on from.
bool CommandLine::Next(Word* word) {
  for (;;) {
    if (++i_ >= argc_) return false;
    const std::string arg = argv_[i_];
    *word = Word{};
    // A lone dash is too short to be an option and counts as a file name, as does every word after
    // "--", even one that begins with a dash.
    if (options_ended_ || arg.size() < 2 || arg[0] != '-') {
      word->text = arg;
      return true;
    }
    if (arg == "--") {
      options_ended_ = true;
      continue;
    }
    // Only the first equals sign splits the word, so --drive=C=/srv/news gives the name --drive
    // and the text C=/srv/news.
    const size_t eq = arg.find('=');
    word->name = arg.substr(0, eq);
    // Kept apart from the text, because --script= has a value that is empty while --script has
    // none yet.
    word->has_inline = eq != std::string::npos;
    if (word->has_inline) word->text = arg.substr(eq + 1);
    return true;
  }
}

// Call it right after Next returned this option, and once only: without an inline value it uses up
// the following word, which Next then passes over.
bool CommandLine::Value(const Word& option, std::string* value) {
  if (option.has_inline) {
    *value = option.text;
    return true;
  }
  // The next word is taken whatever it looks like, a leading dash included. At the end of the line
  // there is none, and *value stays as it was.
  if (i_ + 1 >= argc_) return false;
  *value = argv_[++i_];
  return true;
}

namespace {

// Names must match in full; a shortened option is not found and gives null.
const OptionEntry* FindOption(const std::string& name) {
  for (const OptionEntry& option : OptionTable())
    if (name == option.name || (option.alias && name == option.alias)) return &option;
  return nullptr;
}

// Carries one parse: Run applies the words from left to right, and FleetComplete is called after
// it, when the order of the options no longer matters.
class ArgReader {
 public:
  ArgReader(int argc, const char* const* argv, Options* options, std::string* error)
      : words_(argc, argv), o_(options), error_(error) {}

  ParseOutcome Run() {
    CommandLine::Word word;
    while (words_.Next(&word)) {
      // An option's name holds at least its dash, so an empty name can only mean a file name.
      if (word.name.empty()) {
        o_->positional.push_back(word.text);
        continue;
      }
      const ParseOutcome outcome = Option(word);
      // Help, version and the first error end the parse at once: words after --help are never
      // checked, but a bad word before it is reported instead.
      if (outcome != ParseOutcome::Run) return outcome;
    }
    return ParseOutcome::Run;
  }

  // The options that only make sense together.
  bool FleetComplete() {
    // True when exactly one of the two is given.
    if (o_->mqtt_url.empty() != o_->board_id.empty())
      return Fail(o_->mqtt_url.empty() ? "--board-id needs --mqtt" : "--mqtt needs --board-id");
    if (!o_->mqtt_auth.empty() && o_->mqtt_url.empty()) return Fail("--mqtt-auth needs --mqtt");
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  ParseOutcome Error(const std::string& message) {
    Fail(message);
    return ParseOutcome::Error;
  }

  ParseOutcome Option(const CommandLine::Word& word) {
    const OptionEntry* option = FindOption(word.name);
    // "--" is in the table for the help. Next consumes the bare word itself, so the entry is met
    // only through a form such as --=x, which is refused like an unknown name.
    if (!option || option->kind == OptionKind::EndOfOptions)
      return Error("unknown option " + word.name);
    switch (option->kind) {
      case OptionKind::Help: return ParseOutcome::Help;
      case OptionKind::Version: return ParseOutcome::Version;
      case OptionKind::Switch:
        // Without this, --headless=no would switch the option on and drop the "no".
        if (word.has_inline) return Error("option " + word.name + " takes no value");
        o_->*option->flag = true;
        return ParseOutcome::Run;
      default: break;
    }
    std::string value;
    if (!words_.Value(word, &value)) return Error("option " + word.name + " needs a value");
    return Take(*option, value) ? ParseOutcome::Run : ParseOutcome::Error;
  }

  bool Take(const OptionEntry& option, const std::string& value) {
    const std::string name = option.name;
    // A checked value goes to its reader even when empty, and the reader writes the error message
    // itself.
    if (option.kind == OptionKind::Checked) return option.read(value, o_, error_);
    // An empty text in Options stands for an option not given, so an empty value would pass
    // unnoticed through the later checks.
    if (value.empty())
      return Fail(name +
                  (option.kind == OptionKind::FileName ? " needs a file name" : " needs a value"));
    // A repeated option replaces the earlier value; --drive and --web-host collect theirs in their
    // readers.
    o_->*option.text = value;
    return true;
  }

  CommandLine words_;
  Options* o_;
  std::string* error_;
};

}  // namespace

// Starts from default Options, so nothing of an earlier parse remains. Only with the outcome Run
// are they complete and checked against each other; any other outcome may leave them half filled.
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
  // The trailing %c must find nothing: "2024-3-05 07:00:00x" has 19 characters but yields a
  // seventh item and is refused.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month,
                                       &day, &hour, &minute, &second, &tail) != 6)
    return false;
  for (size_t k : {4u, 7u})
    if (text[k] != '-') return false;
  if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
  // sscanf skips blanks before a number, so "2024- 3- 5 07:00:00" gets past it; here each place
  // that is no separator must hold a digit.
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
  // Lets mktime find out whether summer time holds on that date; a fixed 0 would put summer times
  // off by the shift.
  local.tm_isdst = -1;
  // mktime also rewrites local in its normal form, which the test below compares: month 13 moves
  // the year and second 60 the minute. An hour from 24 on moves the day.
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

// A whole number with m, h or d behind it, or seconds when bare: "90" gives 90000 ms and "15m"
// gives 900000. *ms is written on success only.
bool ParseDuration(const std::string& text, int64_t* ms) {
  std::string digits = text;
  int64_t unit = 1000;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'm': unit = 60 * 1000; break;
      case 'h': unit = 3600 * 1000; break;
      case 'd': unit = 86400 * 1000; break;
      // Zero marks that no unit letter was found, so the last character is kept and 1000 put back.
      // For "90s" the s stays and the digit loop refuses it.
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
  // A duration of zero is refused with any unit.
  if (n == 0) return false;
  *ms = n * unit;
  return true;
}

// The view is of a string literal, so it stays valid for the whole run.
std::string_view VersionNumber() { return "0.1.0"; }

std::string VersionText() { return "kovane " + std::string(VersionNumber()) + "\n"; }

}  // namespace app::kovane
