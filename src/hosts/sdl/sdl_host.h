// The SDL2 window host: the product's way of showing the machine.
#pragma once
#include <memory>

#include "machine/host.h"

namespace platform {

// Opens the window. Returns nullptr when no display can be opened (the program then behaves
// as on a machine without VGA). Does not print.
std::unique_ptr<Host> MakeSdlHost(const WindowOptions& options, const HostServices& services);

}  // namespace platform
