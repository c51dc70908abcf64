// A Picture as an indexed PNG in memory, for the screen the console serves.
#pragma once
#include <string>

#include "remote/board_link.h"

namespace remote::web {

// Bit depth 4 through the picture's palette. False when the picture is empty or inconsistent.
bool EncodePng(const Picture& picture, std::string* out);

}  // namespace remote::web
