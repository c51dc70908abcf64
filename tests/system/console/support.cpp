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
  for (const platform::Cell& cell : platform::machine.text.cells[r - 1])
    codepage::AppendUtf8(out, codepage::ShapeOf(cell.ch));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

uint8_t AttrAt(int column, int row) {
  return platform::machine.text.cells[row - 1][column - 1].attr;
}

Screen TakeScreen() {
  Screen screen;
  for (int r = 1; r <= platform::kTextRows; ++r) screen.push_back(Row(r));
  return screen;
}

OpsHost::OpsHost() {
  on_wait = [this](int64_t deadline_ms) {
    if (deadline_ms - now_ms >= 1000) at_pause.push_back(TakeScreen());
  };
  on_input_wait = [this] {
    at_input.push_back(TakeScreen());
    cells_at_input.push_back(platform::machine.text);
    const bool graphics = platform::machine.mode == platform::DisplayMode::Graphics;
    graphics_at_input.push_back(graphics);
    if (graphics && !first_graphics)
      first_graphics = std::make_shared<platform::Framebuffer>(platform::machine.fb);
  };
  hand_key_at_poll = [this] {
    const auto& m = platform::machine;
    if (!keys_during_runs || m.mode != platform::DisplayMode::Graphics || !m.kbd.queue.Empty())
      return false;
    news_shown.push_back(kovane::g.cNews);
    return true;
  };
}

void ConsoleTest::SetUp() {
  kovane::g = kovane::StartUpState();
  platform::machine = platform::Machine{};
  kovane::g.FGpalcol = 63;
  platform::SetHost(&host);
}

void ConsoleTest::TearDown() {
  platform::SetHost(nullptr);
  if (kovane::g.bsNews) std::fclose(kovane::g.bsNews);
  platform::CloseText(kovane::g.bsProg);
  kovane::g = kovane::State{};
}

void ConsoleTest::Keys(std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) host.keys.push_back(c);
}

void ConsoleTest::Type(const std::string& text) {
  for (unsigned char c : text) host.keys.push_back(c);
}

}  // namespace ops_test
