// The adapter's character generator: the 8x16 font the text screen is shown with.
#include <cstring>

#include "machine/conio/console.h"
#include "machine/fonts.h"
#include "machine/machine.h"

namespace dos {

void loaduserfont(const uint8_t table[4096]) {
  auto& text = machine::machine.text;
  std::memcpy(text.font, table, sizeof text.font);
  text.font_ready = true;
  ++text.serial;
}

void loadbuiltinfont() {
  auto& text = machine::machine.text;
  std::memcpy(text.font, machine::kFont8x16, sizeof text.font);
  text.font_ready = true;
  ++text.serial;
}

}  // namespace dos
