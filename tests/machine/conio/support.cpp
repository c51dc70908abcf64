// Fixtures of the console tests.
#include "support.h"

#include "system/state/state.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace console_test {

void ConsoleTest::UseScript(const std::string& script, int64_t start_epoch_ms) {
  sys::g = sys::State{};
  machine::machine = machine::Machine{};
  hosts::headless::HeadlessOptions options;
  options.start_epoch_ms = start_epoch_ms;
  hosts::headless::ScriptError error;
  host = hosts::headless::HeadlessHost::FromText(script, "test", options, &error);
  ASSERT_TRUE(host) << error.Message();
  // The machine gets a bare pointer while the fixture keeps ownership. A script that does not
  // parse returns at the assertion above, before this.
  machine::SetHost(host.get());
}

// Detaches the host while it still exists, as the fixture's unique_ptr destroys it only later.
void ConsoleTest::TearDown() { machine::SetHost(nullptr); }

std::string ScreenRow(int row, int left, int right) {
  std::string s;
  // Both ends are included; row 1, column 1 reads cells[0][0].
  for (int x = left; x <= right; ++x)
    s.push_back(static_cast<char>(machine::machine.text.cells[row - 1][x - 1].ch));
  return s;
}

}  // namespace console_test
