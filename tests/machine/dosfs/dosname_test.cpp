// DOS names against a tree of mixed case: backslashes, any case, drive letters, OpenFile's fallback.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dosfs/files.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree, made the current directory for the test:
//   News/Today.TXT  News/tin1.txt  NEWS/TODAY.TXT  data/Set.CFG  data/set.cfg  Sub/  bantin.txt
class DosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kovane-dosname-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    for (const char* f : {"News/Today.TXT", "News/tin1.txt", "NEWS/TODAY.TXT", "data/Set.CFG",
                          "data/set.cfg", "bantin.txt"}) {
      fs::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << f;
    }
    fs::create_directories(root_ / "Sub");
    fs::current_path(root_);
    machine::ClearDriveMap();
  }
  void TearDown() override {
    machine::ClearDriveMap();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  static std::string Contents(FILE* f) {
    if (!f) return "(not opened)";
    char buf[64] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
  }
  fs::path root_, old_cwd_;
};

TEST_F(DosNames, BackslashesAndAnyCaseFindTheFile) {
  const struct {
    const char* dos;
    const char* path;
  } cases[] = {
      {"News\\TIN1.TXT", "News/tin1.txt"},
      {"data\\SET.CFG", "data/Set.CFG"},
      {"BANTIN.TXT", "bantin.txt"},
      {".\\News\\.\\TIN1.TXT", "News/tin1.txt"},
      {"Sub\\..\\BANTIN.TXT", "Sub/../bantin.txt"},
      {"News\\\\TIN1.TXT", "News/tin1.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(machine::ResolveDosName(c.dos), c.path) << c.dos;
}

TEST_F(DosNames, ExactMatchIsPreferredThenTheFirstInByteOrder) {
  EXPECT_EQ(machine::ResolveDosName("News\\Today.TXT"), "News/Today.TXT");
  EXPECT_EQ(machine::ResolveDosName("NEWS\\TODAY.TXT"), "NEWS/TODAY.TXT");
  // "NEWS" sorts before "News" (upper case first in byte order).
  EXPECT_EQ(machine::ResolveDosName("news\\today.txt"), "NEWS/TODAY.TXT");
  EXPECT_EQ(machine::ResolveDosName("DATA\\SET.cfg"), "data/Set.CFG");
  EXPECT_EQ(machine::ResolveDosName("data\\set.cfg"), "data/set.cfg");
}

// Each component takes its one match and the resolution never goes back to try another: NEWS
// (exact, or first in byte order) is taken even though only News holds TIN1.TXT, and a tree of
// look-alike links costs as many steps as the name has components, not 2 to their number.
TEST_F(DosNames, EachComponentTakesOneMatchWithoutGoingBack) {
  EXPECT_EQ(machine::ResolveDosName("NEWS\\TIN1.TXT"), "");
  EXPECT_EQ(machine::ResolveDosName("news\\tin1.txt"), "");
  fs::create_directory_symlink(".", root_ / "a");
  fs::create_directory_symlink(".", root_ / "A");
  std::string deep, expect;
  for (int i = 0; i < 30; ++i) {  // the kernel follows at most 40 links in a path
    deep += i % 2 ? "A\\" : "a\\";
    expect += i % 2 ? "A/" : "a/";
  }
  EXPECT_EQ(machine::ResolveDosName((deep + "MISSING.TXT").c_str()), "");
  EXPECT_EQ(machine::ResolveDosName((deep + "BANTIN.TXT").c_str()), expect + "bantin.txt");
}

TEST_F(DosNames, AbsolutePathsKeepTheirRoot) {
  const std::string dos = root_.string() + "\\News\\TIN1.TXT";
  EXPECT_EQ(machine::ResolveDosName(dos.c_str()), (root_ / "News/tin1.txt").string());
}

TEST_F(DosNames, MappedDriveLettersResolveUnderTheirDirectory) {
  machine::MapDrive('c', root_.string());
  EXPECT_EQ(machine::ResolveDosName("C:\\news\\TODAY.txt"), (root_ / "NEWS/TODAY.TXT").string());
  EXPECT_EQ(machine::ResolveDosName("c:bantin.txt"), (root_ / "bantin.txt").string());
  machine::MapDrive('C', (root_ / "News").string());  // the later mapping wins
  EXPECT_EQ(machine::ResolveDosName("C:\\TIN1.TXT"), (root_ / "News/tin1.txt").string());
}

TEST_F(DosNames, NothingResolvesForMissingNamesOrUnmappedDrives) {
  for (const char* dos : {"NEWS\\NOPE.TXT", "NOWHERE\\TIN1.TXT", "BANTIN.TXT\\X", "D:\\BANTIN.TXT",
                          "C:BANTIN.TXT", ""})
    EXPECT_EQ(machine::ResolveDosName(dos), "") << dos;
  EXPECT_EQ(machine::ResolveDosName(nullptr), "");
}

TEST_F(DosNames, OpenFileFallsBackToTheDosNameOnlyWhenTheNameDoesNotOpen) {
  EXPECT_EQ(Contents(machine::OpenFile("News\\TIN1.TXT", "rb")), "News/tin1.txt");
  EXPECT_EQ(Contents(machine::OpenFile("NEWS/TODAY.TXT", "rb")), "NEWS/TODAY.TXT");
  machine::MapDrive('C', root_.string());
  EXPECT_EQ(Contents(machine::OpenFile("c:\\data\\SET.CFG", "rb", true)), "data/Set.CFG");
  EXPECT_EQ(machine::OpenFile("MISSING.TXT", "rb"), nullptr);
  EXPECT_EQ(machine::OpenFile("SUB", "rb", true), nullptr);  // a directory is no regular file
}

TEST_F(DosNames, WritingUsesTheNameAsItStands) {
  FILE* f = machine::OpenFile("BANTIN.TXT", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(root_ / "BANTIN.TXT"));
  EXPECT_EQ(fs::file_size(root_ / "bantin.txt"), std::string("bantin.txt").size());
}

}  // namespace
