// Opening the SDL2 window: the way to a screen without X11 (KMS/DRM on a console, Wayland).
#pragma once
#include <memory>

#include "machine/host.h"

namespace hosts::sdl {

// Chooses SDL's video driver, starts SDL's video and opens the window. Returns nullptr when no
// display can be opened (the program then behaves as on a machine without VGA). Does not print.
std::unique_ptr<machine::Host> MakeSdlHost(const machine::WindowOptions& options,
                                           const machine::HostServices& services);

}  // namespace hosts::sdl
