// The control board: the status strip above the text area with the programme and news names,
// the settings, the date and the time.
#pragma once

namespace kovane {

void CtrlBoard();
void ShowTime();
void ShowDate();
void ShowNews();
// The part of a path after its last backslash or slash: what the board shows of a name.
const char* BaseName(const char* path);

}  // namespace kovane
