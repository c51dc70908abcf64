// The control board: the status strip above the text area with the programme and news names,
// the settings, the date and the time.
#pragma once

namespace sys {

void CtrlBoard();
void ShowTime();
void ShowDate();
void ShowNews();
// Clears the place where the board writes the programme's name.
void ClearProgrammeName();
// The part of a path after its last backslash or slash: what the board shows of a name.
const char* BaseName(const char* path);

// The name the programme file is opened by: cProgPath when a long name was given, else cProg.
const char* ProgrammeName();
// Takes a programme name given whole (from the command line, a schedule), however long.
void SetProgrammeName(const char* name);

}  // namespace sys
