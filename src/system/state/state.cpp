// The one instance of the shared state.
#include "system/state/state.h"

namespace sys {
State g{};

State StartUpState() {
  State s{};
  s.CharSize = kDefaultCharSize;
  s.iDelay = kDefaultDelay;
  s.CurPalette = machine::kDefaultPalette;
  s.BGColor = 0;
  s.FGColor = static_cast<uint8_t>(s.CurPalette.size - 1);
  return s;
}
}  // namespace sys
