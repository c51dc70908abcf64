// Fixtures of the console tests: a fresh machine on a scripted host, and the window's rows.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"

namespace console_test {

// Resets the shared state and the machine and installs a headless host running `script`
// on the virtual clock, its clock 0 at start_epoch_ms.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScript(""); }
  void TearDown() override;
  void UseScript(const std::string& script, int64_t start_epoch_ms = 0);

  std::unique_ptr<hosts::headless::HeadlessHost> host;
};

// The characters of screen row `row` (1-based) from column `left` to `right`.
std::string ScreenRow(int row, int left = 1, int right = 80);

}  // namespace console_test
