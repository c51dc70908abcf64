#include "hosts/sdl/open_window.h"

// The module's one entry point (platform::MakeWindowHostFn), looked up by name when kovane opens
// a window.
extern "C" __attribute__((visibility("default"))) platform::Host* kovane_make_window_host(
    const platform::WindowOptions* options, const platform::HostServices* services) {
  return platform::MakeSdlHost(*options, *services).release();
}
