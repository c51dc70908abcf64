// The SDL2 window host: the product's way of showing the machine.
#pragma once
#include <chrono>
#include <memory>

#include "machine/host.h"

namespace platform {

// Opens the window. Returns nullptr when no display can be opened (the program then behaves
// as on a machine without VGA). Does not print.
std::unique_ptr<Host> MakeSdlHost(const WindowOptions& options, const HostServices& services);

// Builds the host around a window an Xlib client of this process created and mapped (the
// first stage, hosts/x11): SDL takes it as a foreign window. `start` is the first stage's
// clock start, so that the machine's clock does not jump; the windowed size is where Alt+Enter
// goes back to from fullscreen. nullptr when SDL cannot take it.
std::unique_ptr<Host> AdoptX11Window(const WindowOptions& options, const HostServices& services,
                                     unsigned long xid, std::chrono::steady_clock::time_point start,
                                     int windowed_w, int windowed_h);

}  // namespace platform
