// The one instance of the shared state.
#include "system/state/state.h"

namespace kovane {
State g{};
}  // namespace kovane
