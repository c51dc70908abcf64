// Page pacing: the page wait with its countdown and the operator's keys.
#pragma once
#include <cstdint>

namespace sys {

void NextPage();
int16_t CheckCmd(uint8_t c);
// A tick of a screen that shows no page (a blank, a board with nothing to show): waits up to
// ms on the host for a key and answers it as the page wait answers T and Esc (fCmd set,
// true); other keys are dropped.
bool IdleTick(int ms);

}  // namespace sys
