/*
 * Makes scratch directories and moves whole files in and out as raw bytes, so that carriage
 * returns and end-of-file marks in a test's text survive unchanged.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace kovane_test {

std::string TempDir() {
  std::string pattern = ::testing::TempDir() + "kovane-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) {
    ADD_FAILURE() << "mkdtemp failed";
    return std::string();
  }
  return pattern;
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kovane_test
