// Screenshots of the graphics surface as PNG files.
#pragma once
#include <string>

#include "machine/graphics/framebuffer.h"

namespace hosts::picture {

// The graphics surface as it is seen: pixels through the live palette. False, with the reason
// in *error, when the file cannot be written.
bool WriteGraphicsPng(const std::string& path, const machine::Framebuffer& fb,
                      std::string* error = nullptr);

}  // namespace hosts::picture
