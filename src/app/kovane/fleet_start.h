// --mqtt: the board joins its fleet. The fleet link runs on threads of its own and meets the
// board only through the board link, whose turn at the host's waits (board/remote.h) carries
// its keys, its reload ask and the status record it publishes.
#pragma once
#include <string>

#include "app/kovane/options.h"

namespace app::kovane {

// Without --mqtt: nothing, true. With it: the link started (it returns at once, before the
// broker is reached); false with *error when the options cannot work. Call after
// board::StartRemote. The link stops at the process's end, after the host's shutdown.
bool JoinFleet(const Options& options, std::string* error);

}  // namespace app::kovane
