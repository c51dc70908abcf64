// Page pacing: the page wait with its countdown and the operator's keys.
#pragma once
#include <cstdint>

namespace kovane {

void NextPage();
int16_t CheckCmd(uint8_t c);

}  // namespace kovane
