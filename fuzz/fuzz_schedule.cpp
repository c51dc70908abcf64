// Fuzz target for the schedule parser, which reads files the fleet and the web console write:
// any text is either refused with "NAME:LINE: reason" or gives rules whose every field is in
// range, and asking which programme is in force at any time names a rule that exists.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/schedule_file.h"
#include "system/schedule/schedule.h"

#include "check.h"

namespace {

void CheckRule(const formats::Rule& rule) {
  Check(rule.days != 0 && rule.days < 0x80);
  Check(rule.start >= 0 && rule.start <= 1439);
  Check(rule.end >= 0 && rule.end <= 1440 && rule.end != rule.start);  // 0: up to midnight
  Check(rule.blank == rule.programme.empty());
  Check(rule.programme.size() <= formats::kMaxProgrammeName);
  Check(rule.line >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const formats::Parsed parsed = formats::ParseSchedule(text, "fuzz");
  if (!parsed.ok) {
    Check(parsed.error.rfind("fuzz:", 0) == 0);
    return 0;
  }
  Check(parsed.error.empty());
  const formats::Schedule& s = parsed.schedule;
  for (const formats::Rule& rule : s.rules) CheckRule(rule);
  Check(!s.default_blank || s.default_programme.empty());
  for (int weekday = 0; weekday < 7; ++weekday) {
    for (int minute = 0; minute < 1440; minute += 7) {
      const sys::InForce in_force = sys::ProgrammeAt(s, {weekday, minute});
      Check(sys::SameShow(in_force, in_force));
      if (in_force.source == sys::Source::Rule) {
        Check(in_force.rule >= 0 && static_cast<size_t>(in_force.rule) < s.rules.size());
        Check(in_force.line == s.rules[static_cast<size_t>(in_force.rule)].line);
      } else {
        Check(in_force.rule == -1);
      }
    }
  }
  return 0;
}
