// The board's optional parts live in modules that kovane opens only when it needs them (the
// window, the remote services), so that a run without them maps none of their libraries. One
// search serves every module: beside the executable first (a build tree), then BIN/../lib/kovane
// (an installation moved elsewhere), then the installed library directory.
#pragma once
#include <string>

namespace platform {

// Opens the module `name` (a file name such as "kovane-sdl.so") from the first place of the
// search that holds a loadable copy with the symbol `entry`, and returns that symbol's address.
// nullptr when none does; then *why gives every place tried and its loader's message. A module
// opened here stays loaded for the life of the process: its code is what the caller runs.
void* OpenModule(const char* name, const char* entry, std::string* why);

}  // namespace platform
