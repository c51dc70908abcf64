// The keyboard's keys by name and the US layout's scan codes, as the BIOS reports them: the
// one table for every source of keys that are not a real keyboard (the headless script, the
// web console), so that a key pressed there takes the code the board's own keyboard gives.
#pragma once
#include <cstdint>
#include <string_view>

namespace formats {

// The BIOS code (scan code << 8 | character) of a key name (Enter, Esc, Space, Tab, Backspace,
// F1-F10, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del), compared without regard to
// case; -1 when there is none.
int KeyCodeOfName(std::string_view name);

// The BIOS code the US layout gives for a byte: its key's scan code with the byte, scan code 0
// for a byte no key gives (a Vietnamese letter of the code page, as from the board's driver).
uint16_t KeyCodeOfByte(uint8_t byte);

}  // namespace formats
