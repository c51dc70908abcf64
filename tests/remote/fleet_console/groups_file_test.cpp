// The groups file: which lines are groups, which are refused with their line number and why,
// which ids a pattern holds, and a file that changes while the console runs.
#include "remote/fleet_console/groups_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

using remote::fleet_console::GroupsFile;
using remote::fleet_console::ParseGroups;

// A row with a null error must be taken and match its groups; the other rows must be refused.
// Blank and comment lines count towards the line number: in the last row two empty lines and "# x"
// come first, so the 65-character id on the next line is reported as groups:4.
TEST(GroupsFile, LinesAreGroupsCommentsOrRefusalsNamingTheirLine) {
  const struct {
    std::string text;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // when taken
    const char* error;  // when refused: the end of FILE:LINE: reason
  } cases[] = {
      {"hanoi: b1 b2\nsaigon: s*\n", {{"hanoi", {"b1", "b2"}}, {"saigon", {"s*"}}}, nullptr},
      {"# the lobby\n\n  lobby :\tb1   b3 # and the hall\r\n", {{"lobby", {"b1", "b3"}}}, nullptr},
      {"every: *\nempty:\n", {{"every", {"*"}}, {"empty", {}}}, nullptr},
      {"hanoi b1 b2\n", {}, "groups:1: expected NAME: ID ID ..."},
      {"ok: b1\nall: b2\n", {}, "groups:2: the group 'all' is every board; it is not defined"},
      {"a: b1\na: b2\n", {}, "groups:2: the group 'a' is given twice"},
      {"bad name: b1\n", {}, "groups:1: bad group name 'bad name'"},
      {": b1\n", {}, "groups:1: bad group name ''"},
      {"g: b/1\n", {}, "groups:1: bad board id 'b/1'"},
      {"g: b*1\n", {}, "groups:1: bad board id 'b*1': '*' may stand only at the end of an id"},
      {"g: b+\n", {}, "groups:1: bad board id 'b+'"},
      {"\n\n# x\ng: ok " + std::string(65, 'x') + "\n", {}, "groups:4: bad board id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto groups = ParseGroups(c.text, "groups", &error);
    if (c.error) {
      EXPECT_FALSE(groups);
      // rfind from position 0 can match only at the start, so this is a starts-with check. It lets
      // the last row stop at "bad board id" without spelling out the long id.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(groups) << error;
    // The loop indexes c.groups with the same i, so a difference in size has to end the test here.
    ASSERT_EQ(groups->size(), c.groups.size());
    for (size_t i = 0; i < groups->size(); ++i) {
      EXPECT_EQ((*groups)[i].name, c.groups[i].first);
      EXPECT_EQ((*groups)[i].patterns, c.groups[i].second);
    }
  }
}

// The star may stand for nothing, so "b1*" holds "b1". The text before it must be there in full:
// "hn-*" does not hold "hn", which lacks the dash.
TEST(GroupsFile, APatternEndingInAStarHoldsTheIdsThatStartWithIt) {
  const struct {
    const char* pattern;
    const char* id;
    bool held;
  } cases[] = {
      {"b1", "b1", true},   {"b1", "b10", false},    {"b1*", "b10", true},    {"b1*", "b1", true},
      {"b1*", "a1", false}, {"*", "anything", true}, {"hn-*", "hn-07", true}, {"hn-*", "hn", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(remote::fleet_console::PatternMatches(c.pattern, c.id), c.held)
        << c.pattern << " " << c.id;
}

// One GroupsFile lives through the whole test, and each step depends on the groups the step before
// left in force, so the steps cannot be reordered.
TEST(GroupsFile, AChangedFileIsReadAgainAndABadOneLeavesTheGroupsBeforeInForce) {
  const std::string dir = kovane_test::TempDir();
  const std::string path = kovane_test::WriteFile(dir, "groups", "hanoi: b1 b2\n");
  GroupsFile file(path);
  std::string error;
  ASSERT_TRUE(file.Load(&error)) << error;
  EXPECT_EQ(file.GroupsOf("b2"), std::vector<std::string>{"hanoi"});

  // The new text is written beside the file and renamed over it, so the path goes from the whole
  // old file to the whole new one.
  kovane_test::WriteFile(dir, "groups.new", "hanoi: b1\nsaigon: b2 b3\n");
  std::filesystem::rename(dir + "/groups.new", path);
  EXPECT_EQ(file.Refresh(), "");
  EXPECT_EQ(file.GroupsOf("b2"), std::vector<std::string>{"saigon"});

  kovane_test::WriteFile(dir, "groups.new", "hanoi: b1\nhanoi: b2\n");
  std::filesystem::rename(dir + "/groups.new", path);
  const std::string fault = file.Refresh();
  EXPECT_NE(fault.find(path + ":2: the group 'hanoi' is given twice"), std::string::npos) << fault;
  EXPECT_EQ(file.GroupsOf("b2"), std::vector<std::string>{"saigon"});
  // The file is still bad here, so an empty result means only that there is nothing new to say,
  // not that the file was taken.
  EXPECT_EQ(file.Refresh(), "") << "the same fault is said once";

  // A missing file is a new fault, so it is reported although the last Refresh was silent, and the
  // groups with saigon stay.
  std::filesystem::remove(path);
  EXPECT_NE(file.Refresh().find("cannot read"), std::string::npos);
  EXPECT_TRUE(file.Find("saigon"));
}

TEST(GroupsFile, AMissingFileRefusesTheStart) {
  // Load has no earlier groups to fall back on, so unlike Refresh it fails outright.
  GroupsFile file(kovane_test::TempDir() + "/none");
  std::string error;
  EXPECT_FALSE(file.Load(&error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
