// Names a programme gives: the current folder first, then beside the programme, and never a
// file whose real path lies outside the folders the board was given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dosfs/files.h"
#include "machine/dosfs/listed_name.h"

namespace {

namespace fs = std::filesystem;
using machine::ListedNameResult;

// A scratch tree; the current folder is run/, the programme lies in content/:
//   run/HERE.TXT  run/BOTH.TXT  content/P.CT  content/BOTH.TXT  content/Tin/Sang.TXT
//   content/LEAK.TXT -> outside/secret  content/out -> outside/  content/in -> Tin/
//   content/HOLE.TXT -> nowhere  content/Dir/  drive/D.TXT  outside/secret
class ListedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kovane-listed-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    for (const char* f : {"run/HERE.TXT", "run/BOTH.TXT", "content/P.CT", "content/BOTH.TXT",
                          "content/Tin/Sang.TXT", "drive/D.TXT", "outside/secret"}) {
      fs::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << f;
    }
    fs::create_directories(root_ / "content/Dir");
    fs::create_symlink(root_ / "outside/secret", root_ / "content/LEAK.TXT");
    fs::create_symlink(root_ / "outside", root_ / "content/out");
    fs::create_symlink("Tin", root_ / "content/in");
    fs::create_symlink(root_ / "nowhere", root_ / "content/HOLE.TXT");
    fs::current_path(root_ / "run");
    machine::ClearDriveMap();
  }
  void TearDown() override {
    machine::ClearDriveMap();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  std::string Programme() const { return (root_ / "content/P.CT").string(); }
  fs::path root_, old_cwd_;
};

TEST_F(ListedNames, RelativeNamesAreFoundHereFirstThenBesideTheProgramme) {
  const struct {
    const char* name;
    const char* found;  // relative to the scratch tree's root
  } cases[] = {
      {"HERE.TXT", "run/HERE.TXT"},
      {"BOTH.TXT", "run/BOTH.TXT"},  // the current folder wins, as stored programmes expect
      {"tin\\SANG.txt", "content/Tin/Sang.TXT"},  // a DOS name beside the programme
      {"in/Sang.TXT", "content/Tin/Sang.TXT"},    // a link that stays inside the content
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const machine::ListedName found = machine::FindListedName(c.name, Programme());
    ASSERT_EQ(found.result, ListedNameResult::Found) << found.why;
    EXPECT_TRUE(fs::equivalent(found.path, root_ / c.found)) << found.path;
  }
}

TEST_F(ListedNames, NamesLeadingOutOfTheContentAreRefusedAndMissingOnesSayWhy) {
  machine::MapDrive('D', (root_ / "drive").string());
  const std::string outside = (root_ / "outside/secret").string();
  const struct {
    std::string name;
    ListedNameResult result;
    const char* why;
  } cases[] = {
      {"LEAK.TXT", ListedNameResult::LeadsOut, "leads out of the content folder"},
      {"out/secret", ListedNameResult::LeadsOut, "leads out of the content folder"},
      {"../outside/secret", ListedNameResult::LeadsOut, "leads out of the content folder"},
      {outside, ListedNameResult::LeadsOut, "leads out of the content folder"},
      {"GONE.TXT", ListedNameResult::Missing, "No such file or directory"},
      {"HOLE.TXT", ListedNameResult::Missing, "No such file or directory"},
      {"Dir", ListedNameResult::Missing, "Is a directory"},
      {"D:\\D.TXT", ListedNameResult::Found, ""},  // a mapped drive is the board's too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const machine::ListedName found = machine::FindListedName(c.name.c_str(), Programme());
    EXPECT_EQ(found.result, c.result);
    if (c.result != ListedNameResult::Found) { EXPECT_EQ(found.why, c.why); }
  }
}

TEST_F(ListedNames, AProgrammeInTheCurrentFolderLooksNowhereElse) {
  const machine::ListedName found = machine::FindListedName("BOTH.TXT", "P.CT");
  ASSERT_EQ(found.result, ListedNameResult::Found);
  EXPECT_EQ(found.path, "BOTH.TXT");
  EXPECT_EQ(machine::FindListedName("Tin/Sang.TXT", "P.CT").result, ListedNameResult::Missing);
}

TEST(LiesWithin, AFolderReachedThroughALinkCountsAsTheFolderItLeadsTo) {
  char tmpl[] = "/tmp/kovane-within-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "releases/r1");
  std::ofstream(root / "releases/r1/TIN.TXT") << "x";
  fs::create_symlink("releases/r1", root / "current");
  EXPECT_TRUE(
      machine::LiesWithin((root / "current/TIN.TXT").string(), (root / "current").string()));
  EXPECT_TRUE(
      machine::LiesWithin((root / "releases/r1").string(), (root / "releases/r1").string()));
  EXPECT_FALSE(machine::LiesWithin((root / "releases").string(), (root / "current").string()));
  // A folder whose name only starts like the content's is not inside it.
  fs::create_directories(root / "releases/r10");
  EXPECT_FALSE(
      machine::LiesWithin((root / "releases/r10").string(), (root / "releases/r1").string()));
  fs::remove_all(root);
}

}  // namespace
