// The fleet console's built-in page: every file its index loads is among the files served,
// the shared part is the board console's own file, and no file reaches outside the console.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "remote/fleet_console/page_files.h"

namespace {

using remote::fleet_console::PageFiles;

std::string Served(std::string_view path) {
  for (const auto& f : PageFiles())
    if (f.path == path) return std::string(f.body);
  return {};
}

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(KOVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(FleetPage, EveryScriptAndStyleTheIndexLoadsIsServedAndNothingComesFromOutside) {
  const std::string index = Served("/");
  ASSERT_NE(index.find("<!doctype html>"), std::string::npos);
  const std::regex reference(R"re((?:src|href)="([^"]*)")re");
  std::set<std::string> loaded;
  for (std::sregex_iterator it(index.begin(), index.end(), reference), end; it != end; ++it)
    loaded.insert((*it)[1]);
  EXPECT_TRUE(loaded.count("/common.js") && loaded.count("/fleet.js") &&
              loaded.count("/common.css"));
  for (const auto& path : loaded) {
    EXPECT_EQ(path.rfind('/', 0), 0u) << path << " is not one of the console's own paths";
    EXPECT_EQ(path.find("//"), std::string::npos) << path;
    const std::string bare = path.substr(0, path.find('?'));
    if (bare.rfind("/api/", 0) == 0) continue;
    EXPECT_FALSE(Served(bare).empty()) << path << " is loaded by the index but not served";
  }
}

TEST(FleetPage, TheSharedPartIsTheBoardConsolesOwnFileAndComesFirst) {
  EXPECT_EQ(Served("/common.js"), SourceFile("src/remote/web/page/common.js"));
  EXPECT_EQ(Served("/common.css"), SourceFile("src/remote/web/page/common.css"));
  const std::string index = Served("/");
  EXPECT_LT(index.find("/common.js"), index.find("/fleet.js"));
  // Scripts only from files: the policy allows no inline script.
  EXPECT_EQ(index.find("<script>"), std::string::npos);
  EXPECT_EQ(std::regex_search(index, std::regex(R"re(\son[a-z]+=)re")), false);
}

}  // namespace
