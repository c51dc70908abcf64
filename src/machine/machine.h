// Our DOS machine's state in one record: display mode, graphics surface, text screen,
// keyboard. Hosts present it; the BGI and conio faces in graphics.h and console.h change it.
// Tests reset it by assigning a fresh record: `machine::machine = machine::Machine{};`.
#pragma once
#include <cstdint>

#include "machine/conio/key_port.h"
#include "machine/conio/textscreen.h"
#include "machine/graphics/framebuffer.h"
#include "machine/graphics/graphics_state.h"

namespace machine {

enum class DisplayMode : uint8_t { Text, Graphics };

struct Keyboard {
  KeyPort queue;          // the keys waiting to be read, in order
  uint8_t shift = 0;      // BIOS shift byte; bit 2 (value 4) while Ctrl is held
  int pending_scan = -1;  // getch: scan code still to deliver after a returned 0
};
constexpr uint8_t kShiftCtrl = 0x04;

struct Machine {
  DisplayMode mode = DisplayMode::Text;
  Framebuffer fb;
  GraphicsState gfx;
  TextScreen text;
  Keyboard kbd;
};

extern Machine machine;

}  // namespace machine
