// Programme files on the console: opening the one named in cProg, browsing its entries to
// choose where the next run starts, and listing the files that match a pattern.
#pragma once
#include <cstdint>

#include "system/display/board.h"  // ProgrammeName, SetProgrammeName

namespace sys {

// Opens cProg as the programme file (bsProg), closing one that is open: 1 opened, 0 not (the
// failure is reported on row 4).
int16_t GetChuongTrinh();
// Opens cProg afresh as the programme file, closing one that is open, without a message (an
// unattended board's retry): true when it opened.
bool ReopenProgramme();
// Shows the programme's entries one by one on row 3 (blank: the next, Enter: choose): 1 an
// entry was chosen (fNew set, the programme positioned before it), 0 the programme ended (it
// is closed), -1 it could not be opened.
int16_t SelectNews();
// Lists the names of the ordinary files matching pattern, five to a row, on screen rows 1-20.
void ListFile(const char* pattern);

// Closes the news file and the programme file, each if open.
void CloseFiles();

}  // namespace sys
