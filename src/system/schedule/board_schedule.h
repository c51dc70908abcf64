// The schedule and the alert of the running board: which show is in force at a page end, and
// whether the alert takes the screen. Looked at only from the board's own thread, at page ends
// and in the ticks of a blank screen; nothing here waits or draws.
#pragma once
#include <cstdint>
#include <string>

#include "system/schedule/schedule.h"

namespace sys {

// What a schedule that cannot be read at the start does.
enum class BadScheduleAtStart : uint8_t {
  Refuse,         // the board does not start (an operator is there to mend it)
  RunWithNoRule,  // no rule is in force until the file is mended (an unattended board)
};

// --schedule FILE: reads the file before the board starts; false with *error
// "FILE:LINE: reason" when it cannot be read. command_line_programme is what runs when no rule
// matches and there is no default line (empty: nothing, the screen stays blank). With
// RunWithNoRule a bad file is still in use: the board follows it, with no rule in force, and
// takes its rules when it is written anew, as it does with a bad rewrite while it runs.
bool UseSchedule(const std::string& path, const std::string& command_line_programme,
                 std::string* error, BadScheduleAtStart bad = BadScheduleAtStart::Refuse);
// --alert FILE.
void UseAlert(const std::string& path);
// Back to no schedule and no alert (tests).
void ForgetScheduleAndAlert();

// The alert file as given on the command line; empty when not in use.
const std::string& AlertPath();
bool ScheduleOn();
// The schedule file as given on the command line; empty when not in use.
const std::string& SchedulePath();

// The command line's programme that the schedule falls back to.
const std::string& CommandLineProgramme();

// Looks at the schedule file (taken again when it changed; a refused file keeps the rules in
// force and says why on standard error) and at the local time of the machine's wall clock,
// read afresh, time zone included. The show in force now.
sys::InForce LookAtSchedule();

// The show the board last took up, and the record of a new one.
const sys::InForce& ShowOnScreen();
void TakeUpShow(const sys::InForce& show);

// The schedule rule the board last took up, in words for a status line: "line 3: NEWS.PRG",
// "line 7: - (screen blank)", "default (line 9): NEWS.PRG", "no rule: the command line's
// programme"; empty without a schedule. Costs no file access.
std::string ScheduleInForceText();

// Why the schedule file in use was refused ("FILE:LINE: reason"), for as long as its rules
// are not the file's; empty while they are.
const std::string& ScheduleRefusal();

// One look at the alert file (one stat): true while it exists and is not empty.
bool AlertUp();

}  // namespace sys
