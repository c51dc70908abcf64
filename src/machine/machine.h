// Our DOS machine's state in one record: display mode, graphics surface, text screen,
// keyboard. Hosts present it; the BGI and conio faces in graphics.h and console.h change it.
// Tests reset it by assigning a fresh record: `platform::machine = platform::Machine{};`.
#pragma once
#include <cstdint>
#include <deque>

#include "machine/graphics/framebuffer.h"
#include "machine/graphics/graphics_state.h"
#include "machine/conio/textscreen.h"

namespace platform {

enum class DisplayMode : uint8_t { Text, Graphics };

struct Keyboard {
  std::deque<uint16_t> queue;  // BIOS key codes: scan code in bits 8-15, character in bits 0-7
  uint8_t shift = 0;           // BIOS shift byte; bit 2 (value 4) while Ctrl is held
  int pending_scan = -1;       // getch: scan code still to deliver after a returned 0
};
constexpr uint8_t kShiftCtrl = 0x04;

// Asks a host makes of the system on the main thread, heeded by the system where it polls for
// them (the host never calls up into it). Each is cleared by the one who heeds it.
struct HostRequests {
  // Reopen the programme by its name at the next page end and go on from its first entry (the
  // fleet's reload: a new release behind the name takes effect at once).
  bool reload_programme = false;
};

struct Machine {
  DisplayMode mode = DisplayMode::Text;
  Framebuffer fb;
  GraphicsState gfx;
  TextScreen text;
  Keyboard kbd;
  HostRequests requests;
};

extern Machine machine;

}  // namespace platform
