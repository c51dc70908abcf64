// Programmes by weekday and time of day: the schedule file, the programme in force at a local
// time, and a reloader that follows the file while the board runs.
// The grammar is formats/schedule_file.h, shared with the consoles that write the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/schedule_file.h"
#include "machine/dosfs/file_identity.h"

namespace sys {

using formats::kMaxProgrammeName;
using formats::Parsed;
using formats::ParseSchedule;
using formats::Rule;
using formats::Schedule;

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
  machine::FileIdentity seen_;
};

}  // namespace sys
