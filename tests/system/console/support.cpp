// Shared fixtures of the console tests.
#include "support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "system/state/state.h"
#include "text/codepage.h"
#include "machine/graphics/framebuffer.h"
#include "machine/machine.h"

namespace ops_test {

std::string Row(int r) {
  std::string out;
  for (const machine::Cell& cell : machine::machine.text.cells[r - 1])
    text::AppendUtf8(out, text::ShapeOf(cell.ch));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

uint8_t AttrAt(int column, int row) {
  return machine::machine.text.cells[row - 1][column - 1].attr;
}

Screen TakeScreen() {
  Screen screen;
  for (int r = 1; r <= machine::kTextRows; ++r) screen.push_back(Row(r));
  return screen;
}

OpsHost::OpsHost() {
  on_wait = [this](int64_t deadline_ms) {
    if (deadline_ms - now_ms >= 1000) at_pause.push_back(TakeScreen());
  };
  on_input_wait = [this] {
    at_input.push_back(TakeScreen());
    cells_at_input.push_back(machine::machine.text);
    const bool graphics = machine::machine.mode == machine::DisplayMode::Graphics;
    graphics_at_input.push_back(graphics);
    if (graphics && !first_graphics)
      first_graphics = std::make_shared<machine::Framebuffer>(machine::machine.fb);
  };
  hand_key_at_poll = [this] {
    const auto& m = machine::machine;
    if (!keys_during_runs || m.mode != machine::DisplayMode::Graphics || !m.kbd.queue.Empty())
      return false;
    news_shown.push_back(sys::g.cNews);
    return true;
  };
}

void ConsoleTest::SetUp() {
  sys::g = sys::StartUpState();
  machine::machine = machine::Machine{};
  sys::g.FGpalcol = 63;
  machine::SetHost(&host);
}

void ConsoleTest::TearDown() {
  machine::SetHost(nullptr);
  if (sys::g.bsNews) std::fclose(sys::g.bsNews);
  machine::CloseText(sys::g.bsProg);
  sys::g = sys::State{};
}

void ConsoleTest::Keys(std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) host.keys.push_back(c);
}

void ConsoleTest::Type(const std::string& text) {
  // Going through unsigned char keeps a byte such as 0xB8 from being sign-extended to 0xFFB8.
  for (unsigned char c : text) host.keys.push_back(c);
}

}  // namespace ops_test
