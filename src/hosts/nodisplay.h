// The host for a machine without a display: used when the window cannot be opened.
#pragma once
#include <memory>

#include "machine/host.h"

namespace hosts {

// No display (the graphics set-up then reports that there is no VGA and the program ends with
// status 0), the real clock, and no keyboard: waiting for a key ends the program with a
// message and status 0, as the machine without VGA does.
std::unique_ptr<machine::Host> MakeNoDisplayHost();

}  // namespace hosts
