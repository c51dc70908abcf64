// Screenshots of the graphics surface as PNG files.
#pragma once
#include <string>

#include "machine/graphics/framebuffer.h"

namespace platform {

// The graphics surface as it is seen: pixels through the live palette. False, with the reason
// in *error, when the file cannot be written.
bool WriteGraphicsPng(const std::string& path, const Framebuffer& fb, std::string* error = nullptr);

}  // namespace platform
