#include "hosts/sdl/open_window.h"

// The module's one entry point (machine::MakeWindowHostFn), looked up by name when kovane opens
// a window.
extern "C" __attribute__((visibility("default"))) machine::Host* kovane_make_window_host(
    const machine::WindowOptions* options, const machine::HostServices* services) {
  return hosts::sdl::MakeSdlHost(*options, *services).release();
}
