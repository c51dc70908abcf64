// When the window hands Xlib the board's Compose table, and when XMODIFIERS names an input
// method: together they decide whether the keyboard composes itself.
#include "hosts/xlib/compose_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/module_loader.h"

namespace {

using hosts::xlib::NamesInputMethod;
using hosts::xlib::PreferOwnComposeTable;

// Each case pins one reading rule. Unset, empty and "@im=" all name nothing. In "@im=none@foo=bar"
// the value ends at the next "@", so it is still "none". "@im=nonesuch" does name a method,
// because the whole value is compared and not its first letters.
TEST(NamesInputMethod, OnlyANameOtherThanNoneNamesOne) {
  const struct {
    const char* modifiers;
    bool named;
  } cases[] = {
      {nullptr, false},         {"", false},
      {"@im=", false},          {"@im=none", false},
      {"@foo=bar", false},      {"@im=none@foo=bar", false},
      {"@im=ibus", true},       {"@im=fcitx", true},
      {"@im=local", true},      {"@foo=x@im=ibus", true},
      {"@im=ibus@foo=x", true}, {"@im=nonesuch", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NamesInputMethod(c.modifiers), c.named) << (c.modifiers ? c.modifiers : "(unset)");
}

// The environment of one case, put back afterwards.
class Environment {
 public:
  // A null value unsets the variable. The old value is copied into a string before the change,
  // since the pointer from getenv may not survive setenv.
  void Set(const char* name, const char* value) {
    const char* was = std::getenv(name);
    saved_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Undoes the changes last first, so a name set twice ends with the value it had before the first
  // Set.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  // Name and former value; nullopt means the variable was unset, which is kept apart from set but
  // empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PreferOwnComposeTable, HandsOverTheTableOnlyWhereXlibWouldUseIt) {
  // The expected path is built from the address of the function under test, so the test does not
  // depend on the current directory.
  const std::string table =
      hosts::ModuleDirectoryOf(reinterpret_cast<const void*>(&PreferOwnComposeTable)) +
      "/kovane-compose";
  if (::access(table.c_str(), R_OK) != 0) GTEST_SKIP() << "no table built beside the tests";
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char home_template[] = "/tmp/kovane-compose-home-XXXXXX";
  ASSERT_NE(::mkdtemp(home_template), nullptr);
  // Two homes come from one directory: the outer one has no .XCompose, and "own" inside it gets
  // one.
  const std::string home = home_template, with_own = home + "/own";
  ASSERT_EQ(::mkdir(with_own.c_str(), 0700), 0);
  // The unnamed stream closes at the end of this statement, so the file is complete before any
  // case runs.
  std::ofstream(with_own + "/.XCompose") << "include \"%L\"\n";

  const struct {
    const char* what;
    const char* lc_all;
    const char* lang;
    const char* xcomposefile;
    bool own_home;
    bool handed;
  } cases[] = {
      {"a UTF-8 locale", nullptr, "vi_VN.UTF-8", nullptr, false, true},
      {"utf8 spelt without the dash", nullptr, "C.utf8", nullptr, false, true},
      {"LC_ALL before LANG", "C", "vi_VN.UTF-8", nullptr, false, false},
      {"a locale of one byte per character", nullptr, "vi_VN.TCVN", nullptr, false, false},
      {"no locale at all", nullptr, nullptr, nullptr, false, false},
      {"the user's XCOMPOSEFILE", nullptr, "C.UTF-8", "/tmp/mine", false, false},
      {"the user's ~/.XCompose", nullptr, "C.UTF-8", nullptr, true, false},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so whatever the call did to XCOMPOSEFILE is undone before
    // the next case.
    Environment env;
    env.Set("LC_ALL", c.lc_all);
    // LC_CTYPE ranks between LC_ALL and LANG; a value left from the caller's shell would hide the
    // case's LANG.
    env.Set("LC_CTYPE", nullptr);
    env.Set("LANG", c.lang);
    env.Set("XCOMPOSEFILE", c.xcomposefile);
    env.Set("HOME", (c.own_home ? with_own : home).c_str());
    const std::string handed = PreferOwnComposeTable();
    const char* set = std::getenv("XCOMPOSEFILE");
    if (c.handed) {
      EXPECT_EQ(handed, table) << c.what;
      EXPECT_STREQ(set, table.c_str()) << c.what;
    } else {
      // When nothing is handed over the variable must stay as the case set it. EXPECT_STREQ takes
      // two null pointers as equal, which covers the cases that leave it unset.
      EXPECT_EQ(handed, "") << c.what;
      EXPECT_STREQ(set, c.xcomposefile) << c.what;
    }
  }
  // rmdir removes only empty directories, so the file goes first, then the inner home, then the
  // outer.
  std::remove((with_own + "/.XCompose").c_str());
  ::rmdir(with_own.c_str());
  ::rmdir(home.c_str());
}

}  // namespace
