// The run command from the console: a stopped run resumes, and a browse choice or a newly
// opened programme decides where the next run starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "system/console/dispatch.h"
#include "system/state/state.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using sys::g;
using namespace ops_test;

class ConsoleRunTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    ASSERT_EQ(::chdir(TempDir().c_str()), 0);
    // Each news file is one page, ended by its end marker.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "x.txt"})
      WriteFile(".", name, std::string("Tin ") + name + "\r\n\x1a");
    WriteFile(".", "p.ct", "a.txt\r\nb.txt\r\nc.txt\r\n");
    WriteFile(".", "q.ct", "x.txt\r\n");
    std::snprintf(g.cProg, sizeof g.cProg, "p.ct");
    g.bsProg = machine::OpenText("p.ct");
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    (void)::chdir(home.c_str());
  }
  std::string home;
};

TEST_F(ConsoleRunTest, AStoppedRunResumesWithTheFollowingPage) {
  Keys({'C', kEnter, kEsc});  // run, stopped at the first page
  Keys({'C', kEnter, kEsc});  // resumed: the next page, b's
  Keys({'N', kEnter});
  sys::ExecCmd();
  EXPECT_EQ(host.news_shown, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(g.bsNews, nullptr);  // N closed the news file of the stopped run
  EXPECT_EQ(g.bsProg, nullptr);
}

TEST_F(ConsoleRunTest, AfterAStopTheEntryChosenInTheBrowseComesFirst) {
  Keys({'C', kEnter, kEsc});
  Keys({'B', kEnter, kSpace, kSpace, kEnter});  // browse: a, b, c chosen
  Keys({'C', kEnter, kEsc});
  Keys({'N', kEnter});
  sys::ExecCmd();
  EXPECT_EQ(host.news_shown, (std::vector<std::string>{"a.txt", "c.txt"}));
}

TEST_F(ConsoleRunTest, AfterOpeningAnotherProgrammeTheRunStartsWithItsFirstEntry) {
  Keys({'C', kEnter, kEsc});
  Keys({'T', kEnter, 'M', kEnter});
  TypeLine("q.ct");
  Keys({kEsc, 'C', kEnter, kEsc});
  Keys({'N', kEnter});
  sys::ExecCmd();
  EXPECT_EQ(host.news_shown, (std::vector<std::string>{"a.txt", "x.txt"}));
  EXPECT_STREQ(g.cProg, "q.ct");
}

TEST_F(ConsoleRunTest, ABrowseToTheEndClosesTheProgrammeAndTheRunCommandThenDoesNothing) {
  Keys({'B', kEnter, kSpace, kSpace, kSpace, kEnter});  // past c: the end message, a key
  Keys({'C', kEnter});                                  // nothing: no programme is open
  Keys({'N', kEnter});
  sys::ExecCmd();
  EXPECT_TRUE(host.news_shown.empty());
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
}

}  // namespace
