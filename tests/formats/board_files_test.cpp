// The board's files as its services read and write them: text shown as the board reads it,
// and whole-file writes that clean up after writes cut short.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "formats/board_files.h"
#include "support/files.h"

namespace {

// A file the board reads as UTF-8 (an editor's) must reach the operator as that text, not as
// its bytes taken for code-page letters: saved back, those would replace the news with garbage.
TEST(BoardText, FilesReadAsTheBoardReadsThem) {
  const text::Outcome codepage = formats::ToCodePage("Tin m\u1EDBi h\u00F4m nay\n", false);
  ASSERT_TRUE(codepage.ok);
  struct Case {
    const char* what;
    std::string file;
    std::string shown;
    size_t replaced;
  };
  const Case cases[] = {
      {"code page", codepage.output, "Tin m\u1EDBi h\u00F4m nay\n", 0},
      {"UTF-8", "Tin m\u1EDBi h\u00F4m nay\n", "Tin m\u1EDBi h\u00F4m nay\n", 0},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBFTin m\u1EDBi\n", "Tin m\u1EDBi\n", 0},
      {"UTF-8 the code page cannot hold all of", "gi\u00E1 5 \u20AC\n", "gi\u00E1 5 ?\n", 1},
      {"code page with a byte that is no letter", std::string("a\xFF", 2) + "\n", "a?\n", 1},
  };
  for (const Case& c : cases) {
    const text::Outcome shown = formats::BoardTextAsUtf8(c.file);
    EXPECT_TRUE(shown.ok) << c.what;
    EXPECT_EQ(shown.output, c.shown) << c.what;
    EXPECT_EQ(shown.replaced, c.replaced) << c.what;
  }
}

// A write killed between its temporary file and the rename leaves ".NAME.XXXXXX" in the board's
// folder; the next write of that name removes it, not another name's, and not one a running
// write holds.
TEST(BoardFiles, WriteRemovesTheTemporaryFilesOfWritesThatWereCutShort) {
  const std::string dir = kovane_test::TempDir();
  const std::string stale = kovane_test::WriteFile(dir, ".TIN.TXT.Ab12Cd", "x");
  const std::string other = kovane_test::WriteFile(dir, ".TIN2.TXT.Ab12Cd", "x");
  const std::string busy = kovane_test::WriteFile(dir, ".TIN.TXT.Busy01", "x");
  const int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const formats::TextWrite written = formats::WriteCodePageText(dir + "/TIN.TXT", "tin\n", false);
  ::close(held);
  EXPECT_EQ(written.result, formats::TextWriteResult::Ok);
  EXPECT_EQ(kovane_test::ReadFile(dir + "/TIN.TXT"), "tin\n");
  EXPECT_NE(::access(stale.c_str(), F_OK), 0);
  EXPECT_EQ(::access(other.c_str(), F_OK), 0);
  EXPECT_EQ(::access(busy.c_str(), F_OK), 0);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
