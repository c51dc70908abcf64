// Page pacing with the control board, and the bulletin run over a programme's news files.
#pragma once
#include <cstdint>

namespace kovane {

void NextPage();
int16_t CheckCmd(uint8_t c);
void CtrlBoard();
void ShowTime();
void ShowDate();
void ShowNews();

// The run: requires an open programme file (g.bsProg).
void StartRun();
// Reads the next programme entry into g.cNews and opens it as g.bsNews: 1 opened, -1 not
// openable, 0 no further entry.
int16_t GetNews();

}  // namespace kovane
