// Loads the window host from its module (kovane-sdl.so) only when a window is wanted, so that a
// headless process never maps SDL and its libraries.
#pragma once
#include <memory>
#include <string>

#include "machine/host.h"

namespace platform {

// The window host, or nullptr when no display can be opened or the module cannot be loaded
// (then *why says which module was tried and why it failed; empty when there is no display).
std::unique_ptr<Host> LoadWindowHost(const WindowOptions& options, std::string* why);

}  // namespace platform
