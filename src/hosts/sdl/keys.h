// SDL keyboard events as the BIOS would have delivered them: key codes with the scan code in
// the high byte and the character in the low byte, and the shift byte.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace hosts::sdl {

// The code of a key that gives no typed character (Enter, Esc, the function and cursor keys,
// Ctrl+letter), or 0 when the key is left to the text input that follows it, or has no code.
uint16_t CodeOfKeyDown(const SDL_Keysym& key);

// The BIOS scan code of the physical key, for characters typed on it; 0 when none.
uint8_t ScanOf(SDL_Scancode scancode);

// The BIOS shift byte for SDL's modifier state: bit 0 right Shift, 1 left Shift, 2 Ctrl,
// 3 Alt, 5 Num Lock, 6 Caps Lock.
uint8_t ShiftByteOf(Uint16 mod);

}  // namespace hosts::sdl
