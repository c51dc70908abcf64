// The run in the real program, driven by a headless script, against kovane-render's pages:
// the same pages in the text area, and a stop with Esc followed by C going on with the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/png_file.h"
#include "support.h"

namespace {

// What the viewer sees of the text area (rows 36 to 479) of a 640x480 shot, as colours.
std::string TextAreaColours(const std::string& path) {
  int width = 0, height = 0;
  std::string indices;
  uint32_t rgb[16] = {};
  if (!formats::ReadIndexedPng(path, &width, &height, &indices, rgb) || width != 640 ||
      height != 480) {
    ADD_FAILURE() << path << " is no 640x480 indexed PNG";
    return {};
  }
  std::string colours;
  for (size_t i = 640 * 36; i < indices.size(); ++i) {
    const uint32_t c = rgb[static_cast<uint8_t>(indices[i]) & 15];
    colours.append({static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)});
  }
  return colours;
}

int RunIn(const std::string& dir, const std::string& command) {
  return std::system(("cd '" + dir + "' && " + command + " >out.log 2>&1").c_str());
}

TEST(ProgramTest, StoppedRunGoesOnWithTheNextPageAndPagesMatchTheRenderer) {
  const std::string dir = kovane_test::TempDir();
  kovane_test::WriteFile(dir, "news.txt", kovane_test::NewsText(3000, 21));
  kovane_test::WriteFile(dir, "prog.ct", "news.txt\r\n");
  const std::string bin = KOVANE_BINARY_DIR;
  ASSERT_EQ(RunIn(dir, "'" + bin + "/kovane-render' --out pages prog.ct"), 0);

  // Past the title screen, C and Enter run; pages are up 3.6 s each. Esc stops page 2, C and
  // Enter again resume; N and Enter end the program.
  kovane_test::WriteFile(dir, "run.script",
                         "key Enter\nkey C\nkey Enter\nwait 0.5\nshot p1.png\nwait 3.6\n"
                         "shot p2.png\nkey Esc\nwait 1\nkey C\nkey Enter\nwait 0.5\n"
                         "shot p3.png\nkey Esc\nwait 1\nkey N\nkey Enter\n");
  ASSERT_EQ(RunIn(dir, "'" + bin + "/kovane' --headless --script run.script prog.ct"), 0);
  for (const char* page : {"1", "2", "3"}) {
    const std::string shown = TextAreaColours(dir + "/p" + page + ".png");
    const std::string rendered = TextAreaColours(dir + "/pages/page-000" + page + ".png");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown == rendered) << "page " << page << " differs from the renderer's";
  }
  EXPECT_FALSE(TextAreaColours(dir + "/p1.png") == TextAreaColours(dir + "/p2.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
