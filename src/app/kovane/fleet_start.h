// --mqtt: the board joins its fleet. The host is wrapped in a LinkedHost, whose waits carry the
// board link, and the fleet link starts on threads of its own; it stops at the host's shutdown.
#pragma once
#include <memory>
#include <string>

#include "app/kovane/options.h"
#include "machine/host.h"

namespace kovane {

// Without --mqtt: `host` as it is. With it: the wrapped host, the link started (it returns at
// once, before the broker is reached); nullptr with *error when the options cannot work.
std::unique_ptr<platform::Host> JoinFleet(const Options& options,
                                          std::unique_ptr<platform::Host> host, std::string* error);

}  // namespace kovane
