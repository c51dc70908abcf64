// The one instance of the shared state.
#include "system/state/state.h"

namespace kovane {
State g{};

State StartUpState() {
  State s{};
  s.CharSize = kDefaultCharSize;
  s.iDelay = kDefaultDelay;
  s.CurPalette = platform::kDefaultPalette;
  s.BGColor = 0;
  s.FGColor = static_cast<uint8_t>(s.CurPalette.size - 1);
  return s;
}
}  // namespace kovane
