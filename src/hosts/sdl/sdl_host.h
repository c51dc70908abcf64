// The SDL2 window host: the product's way of showing the machine.
#pragma once
#include <memory>

#include "machine/host.h"

namespace platform {

struct SdlOptions {
  int scale = 0;           // integer scale; 0: the largest that fits the screen
  bool fullscreen = false;
  int rotate = 0;          // 0, 90, 180 or 270 degrees, applied at presentation
};

// Opens the window. Returns nullptr when no display can be opened (the program then behaves
// as on a machine without VGA). Does not print.
std::unique_ptr<Host> MakeSdlHost(const SdlOptions& options);

}  // namespace platform
