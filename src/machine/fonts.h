// Font data generated at build time from Debian's console fonts (see tools/fontgen).
#pragma once
#include <cstdint>

namespace machine {
// Font 0 of the graphics surface: an IBM-VGA-style 8x8 font, code-437 shapes; row bytes MSB left.
extern const uint8_t kFont8x8[256][8];
// The text console's built-in font: a VGA-style code-437 8x16 font.
extern const uint8_t kFont8x16[256][16];
}  // namespace machine
