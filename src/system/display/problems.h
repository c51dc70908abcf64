// What keeps the board from showing its programme: a programme file that cannot be opened, a
// pass of the programme that opened none of its news files, a news name refused because it
// leads out of the content. Each is said once on standard error, naming every file and why
// (`kovane: DEMO.CT: THOITIET.TXT: No such file or directory`), and kept for the status record
// for as long as it holds, so that the web console and the fleet show it too.
#pragma once
#include <string>
#include <vector>

#include "machine/dosfs/listed_name.h"

namespace sys {

// A pass of the programme starts: whole when it starts at the programme's first entry. Only a
// whole pass can tell that none of the programme's files opened.
void BeginPass(bool whole);
// An entry of the programme file programme was looked for; a refused one is said at once
// (once a name).
void NoteNewsEntry(const char* programme, const char* name, const machine::ListedName& found);
// The pass came to the programme's end. A whole pass that tried entries and opened none
// becomes the board's problem; one that opened a file ends any problem.
void EndPass();

// A programme file could not be opened: named_by is the schedule that names it, or empty for
// the programme the board was given.
void NoteProgrammeUnopened(const std::string& name, const std::string& named_by,
                           const std::string& why);
// A programme file opened: a problem of an unopened programme no longer holds.
void NoteProgrammeOpened();

// The problem in force, a line a file (UTF-8, without the "kovane: "); empty when all is well.
const std::vector<std::string>& BoardProblem();
// Back to no problem and nothing said (tests).
void ForgetBoardProblem();

}  // namespace sys
