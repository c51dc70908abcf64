// Scratch files for the tests: a fresh directory under the test framework's temporary one, and
// whole files written into it and read back.
#pragma once
#include <string>

namespace kovane_test {

// A fresh directory for one test's files (a test failure when none can be made).
std::string TempDir();
// Writes bytes to dir/name; returns the path.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace kovane_test
