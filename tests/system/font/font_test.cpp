// vtfont: where the console font file is found, how much of it is read, and what the adapter
// shows after SetVietFont and ResetFont.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/state/state.h"
#include "system/font/vtfont.h"
#include "machine/fonts.h"
#include "machine/machine.h"

namespace {

using machine::machine;

// Bytes run from 1 to 251 and are never zero, so a zero in a loaded table can only be one the file
// did not fill. Seed 3 gives 4, 11, 18 and so on; another seed gives other bytes at the same
// places, which tells two files apart.
std::string Bytes(size_t size, int seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251 + 1);
  return s;
}

// Each test runs inside its own new directory, since LoadFont looks in the current one. The old
// directory is kept in `home` and entered again afterwards, so that later tests do not depend on
// this one.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::g = sys::State{};
    machine = machine::Machine{};
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    std::string pattern = ::testing::TempDir() + "kovane-font-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // mkdtemp writes the real name over the X's in place, so the pattern is copied only after the
    // call.
    dir = pattern;
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }
  void TearDown() override { (void)::chdir(home.c_str()); }
  void Font(const std::string& bytes) {
    std::ofstream(dir + "/VGAFONT.DAT", std::ios::binary) << bytes;
  }
  // The table LoadFont filled, with 16 guard bytes after it that must stay untouched.
  std::string Load() {
    std::vector<uint8_t> area(sys::FONTSIZE + 16, 0xEE);
    // The table part starts as zeros, which is what a file shorter than the table must leave
    // behind its own bytes.
    std::memset(area.data(), 0, sys::FONTSIZE);
    sys::LoadFont(area.data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(area[sys::FONTSIZE + i], 0xEE);
    return std::string(area.begin(), area.begin() + sys::FONTSIZE);
  }
  std::string home, dir;
};

TEST_F(FontTest, TheFileInTheCurrentDirectoryIsReadFirst) {
  const std::string font = Bytes(4096, 3);
  Font(font);
  EXPECT_EQ(Load(), font);
}

TEST_F(FontTest, AShortFileFillsTheBeginningAndALongerOneGivesItsFirst4096Bytes) {
  const std::string half = Bytes(2048, 5);
  Font(half);
  EXPECT_EQ(Load(), half + std::string(2048, '\0'));
  // The second file replaces the first and is 904 bytes longer than the table; the guard bytes in
  // Load would show if those were stored too.
  const std::string more = Bytes(5000, 9);
  Font(more);
  EXPECT_EQ(Load(), more.substr(0, 4096));
}

TEST_F(FontTest, ADirectoryOfThatNameIsPassedOverForTheFileBesideTheProgram) {
  // On Linux a directory can be opened for reading and fails only when read, so finding the name
  // is not enough to choose it.
  ASSERT_EQ(::mkdir((dir + "/VGAFONT.DAT").c_str(), 0755), 0);
  std::ifstream built(std::string(KOVANE_BINARY_DIR) + "/VGAFONT.DAT", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(built)),
                             std::istreambuf_iterator<char>());
  // A missing file would give an empty string here, so the size is checked before the contents are
  // compared.
  ASSERT_EQ(expected.size(), 4096u);
  EXPECT_EQ(Load(), expected);
}

TEST_F(FontTest, TheAdapterShowsTheTableUntilResetFontBringsBackTheBuiltInGlyphs) {
  const std::string font = Bytes(4096, 1);
  sys::SetVietFont(reinterpret_cast<const uint8_t*>(font.data()));
  EXPECT_EQ(std::memcmp(machine.text.font, font.data(), 4096), 0);
  sys::ResetFont();
  EXPECT_EQ(std::memcmp(machine.text.font, machine::kFont8x16, 4096), 0);
}

TEST_F(FontTest, ATableWithoutAnyGlyphLeavesTheBuiltInFontInPlace) {
  const uint8_t empty[4096] = {};
  sys::SetVietFont(empty);
  EXPECT_EQ(std::memcmp(machine.text.font, machine::kFont8x16, 4096), 0);
}

}  // namespace
