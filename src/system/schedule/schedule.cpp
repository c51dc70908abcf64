// The board's use of the schedule: reading its file, the programme in force, and the reloader.
#include "system/schedule/schedule.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sys {
namespace {

// True when the rule's window holds the minute: either it started today, or it started on the
// day before and crosses midnight into today.
bool Holds(const Rule& r, LocalTime t) {
  // Adding 7 turns the day before Sunday, -1, into 6, Saturday.
  const auto on = [&](int weekday) { return (r.days >> ((weekday + 7) % 7)) & 1; };
  // The end minute is excluded, so 08:00-12:00 and 12:00-14:00 never both hold at 12:00.
  if (r.start < r.end) return on(t.weekday) && t.minute >= r.start && t.minute < r.end;
  // The days name where the window starts: a Friday rule 22:00-06:00 still holds on Saturday at
  // 05:59, minute 359, but not at 06:00.
  return (on(t.weekday) && t.minute >= r.start) || (on(t.weekday - 1) && t.minute < r.end);
}

}  // namespace

Parsed ReadSchedule(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Parsed p;
    p.error = path + ": " + std::strerror(errno);
    return p;
  }
  std::ostringstream text;
  text << f.rdbuf();
  // An empty file does not set bad on f; it parses as a schedule without rules.
  if (f.bad()) {
    Parsed p;
    p.error = path + ": cannot be read";
    return p;
  }
  return ParseSchedule(text.str(), path);
}

InForce ProgrammeAt(const Schedule& s, LocalTime when) {
  InForce f;
  for (std::size_t i = 0; i < s.rules.size(); ++i) {
    const Rule& r = s.rules[i];
    if (!Holds(r, when)) continue;
    f.source = Source::Rule;
    f.blank = r.blank;
    f.programme = r.programme;
    f.line = r.line;
    f.rule = static_cast<int>(i);
    return f;
  }
  if (s.default_line != 0) {
    f.source = Source::Default;
    f.blank = s.default_blank;
    f.programme = s.default_programme;
    f.line = s.default_line;
  }
  // With no match and no default, f keeps its initial values and no programme name is filled in.
  return f;
}

bool SameShow(const InForce& a, const InForce& b) {
  // Two blank screens are the same show whichever rules asked for them.
  if (a.blank || b.blank) return a.blank == b.blank;
  const bool a_cli = a.source == Source::CommandLine, b_cli = b.source == Source::CommandLine;
  // The rule's line is ignored, so passing to another rule with the same programme is no change.
  // The command line's show carries no name here, so its source must be compared as well.
  return a_cli == b_cli && a.programme == b.programme;
}

bool Reloader::Load(std::string* error) {
  // The identity is taken before the read: a file rewritten while it is read differs at the
  // next look and is read again then.
  seen_ = machine::IdentityOf(path_);
  Parsed p = ReadSchedule(path_);
  if (!p.ok) {
    *error = p.error;
    return false;
  }
  schedule_ = std::move(p.schedule);
  return true;
}

bool Reloader::Poll(std::string* message) {
  message->clear();
  const machine::FileIdentity now = machine::IdentityOf(path_);
  if (now == seen_) return false;
  seen_ = now;
  if (!now.exists) {
    *message = path_ + ": the schedule file is gone; the rules in force stay";
    return false;
  }
  Parsed p = ReadSchedule(path_);
  if (!p.ok) {
    *message = p.error + "; the rules in force stay";
    return false;
  }
  schedule_ = std::move(p.schedule);
  return true;
}

}  // namespace sys
