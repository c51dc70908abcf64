// What takes the screen besides the programme's news, inside the display module: the alert,
// a blank, and the other show that the schedule puts in force.
#pragma once

#include "system/display/news_stream.h"

namespace sys {

// Between two pages of the programme (a BetweenPages): the alert, then the schedule.
After AtPageEnd();
// At the programme's end the show may change too; a page the old programme began is shown
// before the new one takes the screen.
After ProgrammeEnd();
// Nothing to show: a blank in force, or a programme that cannot be opened. The screen stays
// black until the operator stops the run (Stopped), the schedule puts another show in force
// (Switch: it is to be taken up), or the programme that could not be opened opens at one of
// the tries made now and then (Next: it is open, from its first entry).
After Blank();
// The show on the screen is taken up from its first entry, as a programme opened in the console
// is. False when it has nothing to show: a blank, or a programme that cannot be opened.
bool OpenShow();

}  // namespace sys
