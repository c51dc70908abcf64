// The host the renderer runs on: a virtual clock from a given start time, no input.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/host.h"

namespace render {

std::unique_ptr<platform::Host> MakeRenderHost(int64_t epoch_ms);

}  // namespace render
