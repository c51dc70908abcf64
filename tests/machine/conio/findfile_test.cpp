// Directory search: DOS wildcards over the regular files of a directory, in name order.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/conio/console.h"
#include "machine/dosfs/files.h"
#include "support.h"

namespace console_test {
namespace {

// Gives each test a fresh directory holding names that differ in case, dots and kind.
class FindFileTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    char pattern[] = "/tmp/kovane-find-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Each file holds its own name as its content, so its size is the length of the name: "readme"
    // has 6 bytes.
    for (const char* name :
         {"NEWS1.TXT", "news2.txt", "readme", "a.b.c", ".hidden.txt", "tin-dai-hom-nay.txt", "x"}) {
      std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(name, f);
      std::fclose(f);
    }
    // Both names fit *.TXT, yet neither is in the expected lists: a directory is not a regular
    // file, and neither is a link that leads to one.
    ASSERT_EQ(mkdir((dir_ + "/folder.txt").c_str(), 0755), 0);
    ASSERT_EQ(symlink("folder.txt", (dir_ + "/link.txt").c_str()), 0);
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    // The drive map is not part of the fixture, so a drive mapped by one test would otherwise
    // reach the next.
    machine::ClearDriveMap();
    ConsoleTest::TearDown();
  }

  // Collects names in the order the search gives them; zero means a name was found. The extra
  // findnext runs after a failed findfirst too, so the block must then also say that nothing is
  // left.
  std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    dos::ffblk block;
    for (int done = dos::findfirst(pattern.c_str(), &block, dos::FA_ARCH); done == 0;
         done = dos::findnext(&block))
      names.push_back(block.ff_name);
    EXPECT_NE(dos::findnext(&block), 0) << "a finished search stays finished";
    return names;
  }

  std::string dir_;
};

using Names = std::vector<std::string>;

// The lists are in byte order, so "NEWS1.TXT" comes before "a.b.c". "*.*" also finds names without
// a dot, such as "readme", while "news?" finds nothing because the pattern must cover the name to
// its end. The dot file stays out even for "*hidden*".
TEST_F(FindFileTest, WildcardsMatchWholeNamesWithoutRegardToCase) {
  const struct {
    const char* pattern;
    Names found;
  } cases[] = {
      {"*.TXT", {"NEWS1.TXT", "news2.txt", "tin-dai-hom-nay.txt"}},
      {"news?.txt", {"NEWS1.TXT", "news2.txt"}},
      {"*.*", {"NEWS1.TXT", "a.b.c", "news2.txt", "readme", "tin-dai-hom-nay.txt", "x"}},
      {"*", {"NEWS1.TXT", "a.b.c", "news2.txt", "readme", "tin-dai-hom-nay.txt", "x"}},
      {"n*2*", {"news2.txt"}},
      {"R?ADME", {"readme"}},
      {"?", {"x"}},
      {"a.*", {"a.b.c"}},
      {"*.c", {"a.b.c"}},
      {"news?", {}},
      {"readme.txt", {}},
      {"*hidden*", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(dir_ + "/" + c.pattern), c.found) << c.pattern;
}

TEST_F(FindFileTest, ResultCarriesTheSizeAndARelativePatternSearchesTheCurrentDirectory) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  dos::ffblk block;
  const int found = dos::findfirst("readme", &block, dos::FA_ARCH);
  // Goes back before the result is checked, since a failed ASSERT returns at once and would leave
  // later tests in a directory that TearDown deletes.
  ASSERT_EQ(chdir(here), 0);
  ASSERT_EQ(found, 0);
  EXPECT_STREQ(block.ff_name, "readme");
  EXPECT_EQ(block.ff_fsize, 6);
}

TEST_F(FindFileTest, AMissingDirectoryFindsNothingAndDosNamesAreResolved) {
  EXPECT_EQ(Find(dir_ + "/nowhere/*.*"), Names{});
  // The first pattern uses a backslash after the drive; the second has a lower-case drive letter
  // and no separator. Both must lead to the mapped directory.
  machine::MapDrive('C', dir_);
  EXPECT_EQ(Find("C:\\NEWS?.TXT"), (Names{"NEWS1.TXT", "news2.txt"}));
  EXPECT_EQ(Find("c:*.C"), Names{"a.b.c"});
}

}  // namespace
}  // namespace console_test
