// Programmes by weekday and time of day: the schedule file, the programme in force at a local
// time, and a reloader that follows the file while the board runs.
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
#include <utility>
#include <vector>

#include "machine/dosfs/file_identity.h"

namespace schedule {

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
  std::string error;  // with !ok: "FILE:LINE: reason"
};

// Parses the text of a schedule file; file_name only prefixes the error.
Parsed ParseSchedule(std::string_view text, std::string_view file_name);

// Reads and parses a file; an unreadable file is an error "FILE: reason".
Parsed ReadSchedule(const std::string& path);

// A local broken-down time, as localtime_r gives it.
struct LocalTime {
  int weekday = 0;  // 0 Sunday ... 6 Saturday (tm_wday)
  int minute = 0;   // minutes after midnight, 0-1439 (tm_hour * 60 + tm_min)
};

enum class Source : uint8_t {
  Rule,         // a rule matched
  Default,      // no rule matched; the default line holds
  CommandLine,  // no rule matched and there is no default line
};

struct InForce {
  Source source = Source::CommandLine;
  bool blank = false;
  std::string programme;  // empty with CommandLine or blank
  int line = 0;           // the rule's or the default's line in the file; 0 with CommandLine
  int rule = -1;          // the rule's index; -1 unless Source::Rule
};

// What the schedule has in force at a local time.
InForce ProgrammeAt(const Schedule& schedule, LocalTime when);

// True when two answers name the same thing to show: a board switches only when this is
// false (a second rule naming the same programme does not restart it).
bool SameShow(const InForce& a, const InForce& b);

// Follows a schedule file during a run. The file is looked at only when asked (at page ends),
// and parsed again when its identity (inode, size, modification time) differs from the last
// look; a bad or vanished file keeps the rules in force.
class Reloader {
 public:
  explicit Reloader(std::string path) : path_(std::move(path)) {}

  // The first read, before the board starts; false with *error "FILE:LINE: reason".
  bool Load(std::string* error);

  // Looks at the file. Returns true when new rules were taken. *message is set (one line,
  // for standard error) when the file changed but was refused or cannot be read, and only
  // once for the same state of the file.
  bool Poll(std::string* message);

  const Schedule& rules() const { return schedule_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Schedule schedule_;
  platform::FileIdentity seen_;
};

}  // namespace schedule
