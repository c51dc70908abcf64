// The schedule and the alert of the running board: which show is in force at a page end, and
// whether the alert takes the screen. Looked at only from the board's own thread, at page ends
// and in the ticks of a blank screen; nothing here waits or draws.
#pragma once
#include <cstdint>
#include <string>

#include "system/schedule/schedule.h"

namespace kovane {

// --schedule FILE: reads the file before the board starts; false with *error
// "FILE:LINE: reason". command_line_programme is what runs when no rule matches and there is
// no default line (empty: nothing, the screen stays blank).
bool UseSchedule(const std::string& path, const std::string& command_line_programme,
                 std::string* error);
// --alert FILE.
void UseAlert(const std::string& path);
// Back to no schedule and no alert (tests).
void ForgetScheduleAndAlert();

// The alert file as given on the command line; empty when not in use.
const std::string& AlertPath();
bool ScheduleOn();

// The command line's programme that the schedule falls back to.
const std::string& CommandLineProgramme();

// Looks at the schedule file (taken again when it changed; a refused file keeps the rules in
// force and says why on standard error) and at the local time of the machine's wall clock,
// read afresh, time zone included. The show in force now.
schedule::InForce LookAtSchedule();

// The show the board last took up, and the record of a new one.
const schedule::InForce& ShowOnScreen();
void TakeUpShow(const schedule::InForce& show);

// The schedule rule the board last took up, in words for a status line: "line 3: NEWS.PRG",
// "line 7: - (screen blank)", "default (line 9): NEWS.PRG", "no rule: the command line's
// programme"; empty without a schedule. Costs no file access.
std::string ScheduleInForceText();

// One look at the alert file (one stat): true while it exists and is not empty.
bool AlertUp();

}  // namespace kovane
