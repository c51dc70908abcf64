// The schedule file's grammar.
#include "formats/schedule_file.h"

namespace formats {
namespace {

// Turns schedule text into a Schedule of rules and an optional default, or into one error that
// names the line. ParseSchedule cuts the text into lines, strips comments and blanks, and hands
// what is left to ParseLine, which takes words off the front and passes them to the parsers for
// days, window and programme. Those return false with the reason in *why, and the first refusal
// ends the parse. The views all point into the caller's text; names are copied into strings when a
// rule is stored.
constexpr uint8_t kEveryDay = 0x7F;

// Day names by tm_wday, English and as Vietnamese calendars write them ("thu hai" is Monday).
constexpr std::string_view kEnglishDays[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::string_view kVietnameseDays[7] = {"cn", "t2", "t3", "t4", "t5", "t6", "t7"};

// The carriage return counts as a blank because lines are split at the line feed alone, so CR LF
// files read the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A line without its comment: '#' counts at the start or after a blank only.
std::string_view WithoutComment(std::string_view line) {
  // "a#1.txt" stays whole, while "a.txt #1" is cut before the '#'.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  // What is left in rest is trimmed but otherwise untouched, so a programme name taken from it may
  // hold blanks inside. An empty rest gives an empty word.
  rest = Trim(rest);
  std::size_t n = 0;
  while (n < rest.size() && !IsBlank(rest[n])) ++n;
  std::string_view word = rest.substr(0, n);
  rest = Trim(rest.substr(n));
  return word;
}

// Only a is folded, and only its ASCII letters: b must already be lower case, as the day tables
// and "default" are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

int DayNumber(std::string_view name) {
  for (int d = 0; d < 7; ++d)
    if (EqualsIgnoringCase(name, kEnglishDays[d]) || EqualsIgnoringCase(name, kVietnameseDays[d]))
      return d;
  return -1;
}

// The days of a range, walking forwards through the week, so that Fri-Mon holds the weekend.
uint8_t DayRange(int first, int last) {
  uint8_t days = 0;
  // Fri-Mon is 5 to 1: the walk sets bits 5, 6, 0 and 1, giving 0x63. Both ends must be 0-6, or
  // the loop would not meet last; a single day sets one bit.
  for (int d = first;; d = (d + 1) % 7) {
    days = static_cast<uint8_t>(days | (1u << d));
    if (d == last) return days;
  }
}

bool ParseDays(std::string_view text, uint8_t* days, std::string* why) {
  // The star stands only for the whole field; inside a list it is refused as no day.
  if (text == "*") {
    *days = kEveryDay;
    return true;
  }
  *days = 0;
  // The bound includes text.size() so that a trailing comma is seen: "Mon," comes round with from
  // at 4 and finds an empty item.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(from, comma - from);
    if (item.empty()) {
      *why = "an empty place in the list of days '" + std::string(text) + "'";
      return false;
    }
    const std::size_t dash = item.find('-');
    // Without a dash the count is npos and a is the whole item. With two dashes, b keeps the
    // second one and is refused as no day.
    const std::string_view a = item.substr(0, dash);
    const std::string_view b = dash == std::string_view::npos ? a : item.substr(dash + 1);
    const int first = DayNumber(a), last = DayNumber(b);
    if (first < 0 || last < 0) {
      *why = "'" + std::string(first < 0 ? a : b) +
             "' is no day (Mon Tue Wed Thu Fri Sat Sun, T2 T3 T4 T5 T6 T7 CN, or *)";
      return false;
    }
    *days = static_cast<uint8_t>(*days | DayRange(first, last));
    from = comma + 1;
  }
  return true;
}

// "HH:MM" to minutes after midnight; 24:00 only where allow_24 says.
bool ParseClock(std::string_view text, bool allow_24, int* minutes) {
  // The size test comes first, as the fixed indexes below rely on five characters.
  if (text.size() != 5 || text[2] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int h = (text[0] - '0') * 10 + (text[1] - '0');
  const int m = (text[3] - '0') * 10 + (text[4] - '0');
  if (m > 59) return false;
  if (h > 23 && !(allow_24 && h == 24 && m == 0)) return false;
  *minutes = h * 60 + m;
  return true;
}

bool ParseWindow(std::string_view text, Rule* rule, std::string* why) {
  const std::size_t dash = text.find('-');
  int start = 0, end = 0;
  if (dash == std::string_view::npos || !ParseClock(text.substr(0, dash), false, &start) ||
      !ParseClock(text.substr(dash + 1), true, &end)) {
    *why = "'" + std::string(text) + "' is no window HH:MM-HH:MM (00:00 to 24:00)";
    return false;
  }
  // Only equal times are refused. 22:00-06:00 gives 1320 and 360 and is kept, an end before the
  // start meaning that it crosses midnight.
  if (start == end) {
    *why = "the window " + std::string(text) + " is empty; a whole day is 00:00-24:00";
    return false;
  }
  rule->start = static_cast<int16_t>(start);
  rule->end = static_cast<int16_t>(end);
  return true;
}

// The programme part of a line: "-" blanks, anything else is a file name.
bool ParseProgramme(std::string_view text, bool* blank, std::string* programme, std::string* why) {
  if (text.empty()) {
    *why = "a programme file (or - for a blank screen) is missing";
    return false;
  }
  if (text.size() > kMaxProgrammeName) {
    *why = "the programme name '" + std::string(text) + "' is longer than " +
           std::to_string(kMaxProgrammeName) + " bytes";
    return false;
  }
  *blank = text == "-";
  programme->assign(*blank ? std::string_view() : text);
  return true;
}

bool ParseLine(std::string_view line, int number, Schedule* s, std::string* why) {
  std::string_view rest = line;
  const std::string_view first = NextWord(rest);
  if (EqualsIgnoringCase(first, "default")) {
    // Line numbers start at 1, so 0 can mean that no default was seen yet.
    if (s->default_line != 0) {
      *why = "a second default line (the first is line " + std::to_string(s->default_line) + ")";
      return false;
    }
    if (!ParseProgramme(rest, &s->default_blank, &s->default_programme, why)) return false;
    s->default_line = number;
    return true;
  }
  Rule rule;
  rule.line = number;
  const std::string_view window = NextWord(rest);
  if (!ParseDays(first, &rule.days, why)) return false;
  if (window.empty()) {
    *why = "a window HH:MM-HH:MM is missing after the days";
    return false;
  }
  if (!ParseWindow(window, &rule, why)) return false;
  if (!ParseProgramme(rest, &rule.blank, &rule.programme, why)) return false;
  s->rules.push_back(std::move(rule));
  return true;
}

}  // namespace

Parsed ParseSchedule(std::string_view text, std::string_view file_name) {
  Parsed p;
  int number = 0;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = Trim(WithoutComment(text.substr(from, nl - from)));
    // Counted before empty lines are skipped, so that errors and rules carry the line number an
    // editor shows.
    ++number;
    from = nl + 1;
    if (line.empty()) continue;
    std::string why;
    if (!ParseLine(line, number, &p.schedule, &why)) {
      // Rules taken from earlier lines are dropped, so a refused file yields no partial schedule.
      p.schedule = Schedule();
      p.error = std::string(file_name) + ":" + std::to_string(number) + ": " + why;
      p.line = number;
      p.reason = std::move(why);
      return p;
    }
  }
  p.ok = true;
  return p;
}

// The default comes after the rules wherever its line stands, and a programme named by two rules
// is listed twice, each with its own line.
std::vector<NamedProgramme> ProgrammesNamed(const Schedule& schedule) {
  std::vector<NamedProgramme> named;
  for (const Rule& rule : schedule.rules)
    if (!rule.blank) named.push_back({rule.line, rule.programme});
  if (schedule.default_line != 0 && !schedule.default_blank)
    named.push_back({schedule.default_line, schedule.default_programme});
  return named;
}

}  // namespace formats
