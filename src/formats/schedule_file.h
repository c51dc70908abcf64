// The schedule file's grammar: programmes by weekday and time of day. One reader for the board,
// which follows the rules, and for the consoles that write the file, which check it with the
// same reader before a byte is written.
//
// The file holds one rule a line, `DAYS HH:MM-HH:MM PROGRAMME`, and at most one line
// `default PROGRAMME`. DAYS is `*`, a day, a range (`Mon-Fri`, `T2-T6`; a range may run over
// the week's end: `Fri-Mon`) or a comma list of days and ranges; days are Mon Tue Wed Thu Fri
// Sat Sun or T2 T3 T4 T5 T6 T7 CN, in any case. A window starts at its first minute and ends
// before its last (`08:00-12:00` holds 08:00 and 11:59, not 12:00); `24:00` may end a window.
// A window whose end is not after its start crosses midnight and belongs to the day it starts
// on: `Fri 22:00-06:00` runs from Friday 22:00 to Saturday 06:00. The first rule that matches
// wins. The programme `-` blanks the screen. `#` at the start of a line or after a blank starts
// a comment (so a file name may hold one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The longest programme name a rule may give. A board names its programmes by full paths; the
// board's strip shows a long one by its last part, as it shows a long command-line name.
constexpr std::size_t kMaxProgrammeName = 255;

struct Rule {
  uint8_t days = 0;       // bit d: the window may start on weekday d (0 Sunday ... 6 Saturday)
  int16_t start = 0;      // minutes after midnight, 0-1439
  int16_t end = 0;        // minutes after midnight, 1-1440; not after start: crosses midnight
  bool blank = false;     // `-`: the screen stays black
  std::string programme;  // empty when blank
  int line = 0;           // its line in the file
};

struct Schedule {
  std::vector<Rule> rules;        // in the file's order, the first match wins
  std::string default_programme;  // empty: the command line's programme
  bool default_blank = false;     // `default -`
  int default_line = 0;           // 0: no default line
};

struct Parsed {
  bool ok = false;
  Schedule schedule;
  std::string error;   // with !ok: "FILE:LINE: reason"
  int line = 0;        // with !ok: the line refused
  std::string reason;  // with !ok: why, as the error says it
};

// Parses the text of a schedule file; file_name only prefixes the error.
Parsed ParseSchedule(std::string_view text, std::string_view file_name);

// A programme the schedule names, with the line that names it.
struct NamedProgramme {
  int line = 0;
  std::string name;
};
// The programmes the rules and the default line name (not the blank `-`), in the file's order.
std::vector<NamedProgramme> ProgrammesNamed(const Schedule& schedule);

}  // namespace formats
