// The one instance of the shared state.
#include "core/state.h"

namespace kovane {
State g{};
}  // namespace kovane
