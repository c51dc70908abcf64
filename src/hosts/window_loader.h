// Loads the window host from its module (kovane-x11.so under X11, else kovane-sdl.so) only when
// a window is wanted, so that a headless process maps neither Xlib nor SDL.
#pragma once
#include <memory>
#include <string>

#include "machine/host.h"

namespace hosts {

// The window host, or nullptr when no display can be opened or the module cannot be loaded
// (then *why says which module was tried and why it failed; empty when there is no display).
std::unique_ptr<machine::Host> LoadWindowHost(const machine::WindowOptions& options,
                                              std::string* why);

}  // namespace hosts
