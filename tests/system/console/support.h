// Shared fixtures of the console tests: a host that hands over queued keys one at a time and
// keeps a copy of the text screen at every wait, screen rows read back as UTF-8, temp files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/graphics/framebuffer.h"
#include "machine/host.h"
#include "support/files.h"
#include "support/test_host.h"
#include "machine/conio/textscreen.h"

namespace ops_test {

// BIOS codes of the keys the tests press.
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kF1 = 0x3B00;
constexpr uint16_t kF10 = 0x4400;  // 0, then scan code 0x44, which is 'D'

// The 25 screen rows, each as UTF-8 with trailing blanks dropped.
using Screen = std::vector<std::string>;
Screen TakeScreen();

// The shared test host with the console's recorders: keys wait in the host until the program
// blocks for input; then the screen is copied and one key goes to the machine. Waits of a
// second or more (the message pauses) copy the screen too. While graphics mode is in force (a
// run's page wait looks at the keyboard) the next key is handed over as soon as the program
// looks, so that a run can be stopped. Running out of keys fails the test and ends the binary,
// as the program would hang.
class OpsHost final : public kovane_test::TestHost {
 public:
  OpsHost();

  std::vector<Screen> at_input;                     // the screen each time a key was waited for
  std::vector<machine::TextScreen> cells_at_input;  // the same, cells and attributes
  std::vector<bool> graphics_at_input;              // whether graphics mode was in force then
  std::shared_ptr<machine::Framebuffer>
      first_graphics;                   // the surface at the first wait in graphics
  bool keys_during_runs = true;         // false: a run never sees a key and goes to its end
  std::vector<std::string> news_shown;  // cNews each time a run looked at the keyboard first
  std::vector<Screen> at_pause;         // the screen at each pause of a second or more
};

// Resets the shared state and the machine and installs a fresh host; the settings get the
// values start-up leaves (magnification 4, page time 35, colours 15 on 0, default palette).
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Keys(std::initializer_list<uint16_t> codes);
  void Type(const std::string& text);  // plain ASCII, one key per character
  void TypeLine(const std::string& text) {
    Type(text);
    Keys({kEnter});
  }

  OpsHost host;
};

// Screen row r (1-25) as UTF-8, trailing blanks dropped.
std::string Row(int r);
// The attribute of screen cell (column, row).
uint8_t AttrAt(int column, int row);

using kovane_test::ReadFile;
using kovane_test::TempDir;
using kovane_test::WriteFile;

}  // namespace ops_test
