// The bulletin run: blocks, pages, stop and resume, and the programme's entries and end.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system/state/state.h"
#include "system/display/problems.h"
#include "system/display/run.h"
#include "system/display/screen.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/dosfs/textstream.h"
#include "support.h"

namespace {

using kovane_test::PageReader;
using sys::g;
using Pages = std::vector<std::vector<std::string>>;

// The key as a BIOS key word: scan code 01 in the high byte, ASCII 1B in the low byte.
constexpr uint16_t kEsc = 0x011B;
const std::string kEnd = "\r\n\x1a";  // CR LF and Ctrl-Z: the file's last page is its own

// The count includes "." and ".." and the descriptor opendir itself holds, so a single result is
// too high by a fixed amount. Only the difference between two calls means anything.
int OpenDescriptors() {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++n;
    ::closedir(dir);
  }
  return n;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::SetHost(&host);
    kovane_test::ResetSystem(4);
    dir = kovane_test::TempDir();
  }
  // A run stopped by Esc leaves its news file open in g.bsNews, so it is closed here. The host is
  // a member of this fixture; the machine must drop its pointer before the fixture is destroyed.
  void TearDown() override {
    if (g.bsNews) std::fclose(g.bsNews);
    if (g.bsProg) machine::CloseText(g.bsProg);
    sys::SetRunObserver(nullptr);
    machine::SetHost(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Returns the path of the file written, so News(...) + "\n" is one complete programme line.
  std::string News(const std::string& name, const std::string& text) {
    return kovane_test::WriteFile(dir, name, text);
  }
  // ASSERT_NE leaves the function with a plain return, so this helper has to stay void.
  void OpenProgramme(const std::string& text) {
    const std::string path = kovane_test::WriteFile(dir, "prog.ct", text);
    g.bsProg = machine::OpenText(path.c_str());
    ASSERT_NE(g.bsProg, nullptr);
  }
  // The pages the text gives in a run that nobody stops, at the current magnification.
  Pages Reference(const std::string& text) { return kovane_test::RunText(text); }

  kovane_test::TestHost host;
  std::string dir;
};

struct BlockCase {
  size_t size;
  int16_t char_size;
};

class BlockTest : public RunTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockTest, FileReadInBlocksShowsEveryWordOnceInOrderOnFullPages) {
  g.CharSize = GetParam().char_size;
  const std::string text = kovane_test::NewsText(GetParam().size, 7);
  OpenProgramme(News("a.txt", text) + "\n");
  PageReader reader;
  sys::StartRun();
  kovane_test::ExpectFlowOf(text, reader.pages, static_cast<size_t>(g.TextWidth),
                            static_cast<size_t>(g.TextLen));
  // iShown counts bytes of the news file, so equality with the text's size means the run got to
  // the very end.
  EXPECT_EQ(g.run.iShown, static_cast<int32_t>(text.size()));
  EXPECT_EQ(g.bsNews, nullptr);
  EXPECT_STREQ(g.cNews, "");
}

// 1025 and 2049 lie one byte past a multiple of 1024, where a slip in joining blocks would lose or
// repeat a byte. The second number goes into g.CharSize and changes how many cells a page holds,
// so blocks and pages end at different places.
INSTANTIATE_TEST_SUITE_P(Sizes, BlockTest,
                         ::testing::Values(BlockCase{1024, 4}, BlockCase{1025, 4},
                                           BlockCase{2049, 4}, BlockCase{2049, 1},
                                           BlockCase{40000, 2}));

TEST_F(RunTest, StopWithEscThenRunAgainGoesOnWithTheNextPage) {
  const std::string text = kovane_test::NewsText(3000, 11);
  // The uninterrupted run gives the yardstick. The stopped run and the resumed one together must
  // add up to exactly these pages, with none lost or shown twice.
  const Pages expected = Reference(text);
  ASSERT_GT(expected.size(), 4u);
  OpenProgramme(News("a.txt", text) + "\n");
  PageReader reader;
  reader.on_page = [](int page) {
    if (page == 2) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  EXPECT_EQ(reader.pages.size(), 2u);
  // After a stop fCmd is 1 and the news file stays open. The second StartRun goes on from that
  // state, and fCmd is back at 0 once the programme has ended by itself.
  EXPECT_EQ(g.fCmd, 1);
  EXPECT_NE(g.bsNews, nullptr);
  reader.on_page = nullptr;
  sys::StartRun();
  EXPECT_EQ(g.fCmd, 0);
  EXPECT_EQ(reader.pages, expected);
}

TEST_F(RunTest, ResumeAfterAStopNearTheEndOfABlockStartsWithAFullLine) {
  // Every chunk is one line of 19 cells; the prefix is one more, so page 9 ends 1011 bytes in,
  // leaving 14 bytes of the first block while the file goes on.
  std::string text = "ab\r\n";
  // Worked through: 4 bytes of prefix and 53 chunks of 19 bytes make 1011 bytes. That is 54 lines,
  // or nine pages of six. All 80 chunks make 1524 bytes, so the text runs well past the stop.
  for (int i = 0; i < 80; ++i) text += std::string(18, static_cast<char>('a' + i % 26)) + " ";
  const Pages expected = Reference(text);
  OpenProgramme(News("a.txt", text) + "\n");
  PageReader reader;
  reader.on_page = [](int page) {
    if (page == 9) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 9u);
  // Guards the premise: if the page layout changes, the stop falls elsewhere and the chunk sizes
  // above must be worked out again.
  ASSERT_EQ(g.run.iShown, 1011);
  sys::StartRun();
  EXPECT_EQ(reader.pages, expected);
}

TEST_F(RunTest, NewStartAfterAStopClosesTheStoppedFileAndTakesTheNextEntry) {
  const std::string a = News("a.txt", kovane_test::NewsText(3000, 3));
  OpenProgramme(a + "\n" + News("b.txt", "bee" + kEnd) + "\n");
  PageReader reader;
  reader.on_page = [](int) { machine::machine.kbd.queue.Offer(kEsc); };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 1u);
  // With fNew set, StartRun gives up the stopped file instead of resuming it, but the programme
  // keeps its place: the next page comes from b.txt, not from a.txt again. The run resets the
  // flag.
  g.fNew = 1;
  reader.on_page = nullptr;
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 2u);
  EXPECT_EQ(reader.pages[1], (std::vector<std::string>{"bee"}));
  EXPECT_EQ(g.fNew, 0);
}

TEST_F(RunTest, EntriesThatCannotBeOpenedAreSkipped) {
  // Between the two good files stand a missing file, an empty line and a folder. The folder is a
  // case of its own, because on Linux fopen can open one for reading and only the read fails.
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n" + dir + "/missing.txt\n\n" + dir + "\n" +
                News("b.txt", "two" + kEnd) + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}}));
}

// A pass that opens none of its files is said once, however often it comes round, and stays
// the board's problem until a pass opens a file again; a pass that opens some is no problem.
TEST_F(RunTest, PassThatOpensNothingIsSaidOnceAndHeldUntilAFileOpens) {
  // The held problem outlives a run, so one left by an earlier test in this process could change
  // what is said here.
  sys::ForgetBoardProblem();
  OpenProgramme("late.txt\ngone.txt\n");
  const std::string programme = dir + "/prog.ct";
  const std::vector<std::string> problem = {programme + ": late.txt: No such file or directory",
                                            programme + ": gone.txt: No such file or directory"};
  testing::internal::CaptureStderr();
  sys::StartRun();
  sys::StartRun();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "kovane: " + problem[0] + "\nkovane: " + problem[1] + "\n");
  EXPECT_EQ(sys::BoardProblem(), problem);
  // Written beside prog.ct, where the bare name in the programme must lead.
  News("late.txt", "one" + kEnd);
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}}));
  EXPECT_TRUE(sys::BoardProblem().empty());
}

TEST_F(RunTest, EmptyNewsFileDrawsNothing) {
  OpenProgramme(News("e.txt", "") + "\n" + News("b.txt", "two" + kEnd) + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"two"}}));
}

TEST_F(RunTest, ProgrammeWithAFinalLineEndReturnsAndStartsAgainAtItsFirstEntry) {
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n" + News("b.txt", "two" + kEnd) + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}}));
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}, {"one"}, {"two"}}));
}

TEST_F(RunTest, ProgrammeWithoutAFinalLineEndGoesOnFromItsFirstEntry) {
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n" + News("b.txt", "two" + kEnd));
  PageReader reader;
  // Without a final line end the run goes round within one StartRun, so the Esc on page 3 is what
  // brings it back.
  reader.on_page = [](int page) {
    if (page == 3) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}, {"one"}}));
}

TEST_F(RunTest, ObserverCanEndTheRunWhereTheProgrammeWouldStartAgain) {
  // b.txt has no end marker, so its half page must be shown at the wrap and not fill up with
  // a.txt's text.
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n" + News("b.txt", "two"));
  PageReader reader;
  reader.StopAtWrap();
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}}));
}

TEST_F(RunTest, ProgrammeNoneOfWhoseEntriesOpensReturnsToTheMenu) {
  // No final line end, the form that otherwise goes round: the run must notice that nothing opens,
  // or this test would never return.
  OpenProgramme(dir + "/x.txt\n" + dir + "/y.txt");
  PageReader reader;
  sys::StartRun();
  EXPECT_TRUE(reader.pages.empty());
  EXPECT_EQ(g.bsNews, nullptr);
}

TEST_F(RunTest, HalfPageWithoutEndMarkerGoesOnWithTheNextFileAndIsShownAtTheEnd) {
  OpenProgramme(News("a.txt", "first") + "\n" + News("b.txt", "second") + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"first", "second"}}));
}

// Files read as UTF-8 (by their multi-byte letters or their byte order mark) end their last
// page at their end; a code-page file still flows into the next file's first page.
TEST_F(RunTest, Utf8FileEndsItsLastPageAtItsEndWhileACodePageFileFlowsOn) {
  // C4 91 is one letter in UTF-8 and appears as "@" in the page text. c.txt is plain ASCII after
  // its byte order mark, so the mark alone must make it end the page that "second" began.
  OpenProgramme(News("a.txt", "\xC4\x91i xa") + "\n" + News("b.txt", "second") + "\n" +
                News("c.txt", "\xEF\xBB\xBFthird\r\n") + "\n" + News("d.txt", "fourth") + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"@i xa"}, {"second", "third"}, {"fourth"}}));
}

TEST_F(RunTest, EndMarkerInTheMiddleOfTheLastLineLeavesNoEmptyPageAtTheEnd) {
  OpenProgramme(News("a.txt", "first line\r\nend\x1a") + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"first line", "end"}}));
}

TEST_F(RunTest, NewsWithLfLineEndsKeepsTheFirstLetterOfEachLine) {
  // A lone LF counts as a space here, so three lines flow into one, while CR LF breaks the line.
  OpenProgramme(News("a.txt", "Da\nNang\nHue\n\x1a") + "\n");
  PageReader reader;
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"Da Nang Hue"}}));
}

TEST_F(RunTest, ProgrammeReplacedByRenameIsTakenWhenItStartsAgain) {
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n");
  PageReader reader;
  sys::StartRun();
  const std::string fresh =
      kovane_test::WriteFile(dir, "fresh.ct", News("b.txt", "two" + kEnd) + "\n");
  // The rename puts a new file under the old name while g.bsProg may still hold the replaced one.
  // Only opening the path again can show "two".
  ASSERT_EQ(std::rename(fresh.c_str(), (dir + "/prog.ct").c_str()), 0);
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{{"one"}, {"two"}}));
}

TEST_F(RunTest, ReloadAskedByTheHostEndsTheFileAtThePageEndAndTakesTheProgrammeAfresh) {
  const std::string long_text = kovane_test::NewsText(900, 3) + kEnd;
  const Pages long_pages = Reference(long_text);
  ASSERT_GT(long_pages.size(), 1u);
  OpenProgramme(News("a.txt", long_text) + "\n" + News("b.txt", "two" + kEnd) + "\n");
  static std::string replacement, target;
  replacement = kovane_test::WriteFile(dir, "fresh.ct", News("c.txt", "three" + kEnd) + "\n");
  target = dir + "/prog.ct";
  PageReader reader;
  reader.on_page = [](int page) {
    if (page != 1) return;
    // The new programme must be in place before the flag asks for it. A failed rename leaves the
    // callback here, with the flag unset.
    ASSERT_EQ(std::rename(replacement.c_str(), target.c_str()), 0);
    g.reload_programme = true;
  };
  sys::StartRun();
  EXPECT_EQ(reader.pages, (Pages{long_pages[0], {"three"}}));
  EXPECT_FALSE(g.reload_programme);
}

TEST_F(RunTest, AtMostOneNewsFileIsOpenAtAnyPage) {
  std::string programme;
  for (int i = 0; i < 4; ++i) {
    programme += News("n" + std::to_string(i) + ".txt", kovane_test::NewsText(900, i) + kEnd);
    programme += "\n";
  }
  OpenProgramme(programme);
  // Counted with the programme already open, so one more at a page is the news file, and an equal
  // count afterwards means nothing stayed open.
  const int before = OpenDescriptors();
  static int most;
  // A static is initialised only once per process, so a repeated test would otherwise start from
  // the old maximum.
  most = 0;
  PageReader reader;
  reader.on_page = [](int) { most = std::max(most, OpenDescriptors()); };
  sys::StartRun();
  EXPECT_GT(reader.pages.size(), 4u);
  EXPECT_EQ(most, before + 1);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(RunTest, RevealShowsTheTextColourOnlyWhileThePageIsUp) {
  OpenProgramme(News("a.txt", "one" + kEnd) + "\n");
  static std::vector<int> shown;
  shown.clear();
  PageReader reader;
  reader.on_page = [](int) { shown.push_back(machine::machine.fb.palette.colors[15]); };
  sys::StartRun();
  // One entry also shows that the observer was called exactly once. After the run colour 15 equals
  // the background again, which hides whatever is drawn in it.
  EXPECT_EQ(shown, (std::vector<int>{63}));
  EXPECT_EQ(machine::machine.fb.palette.colors[15], g.BGpalcol);
}

}  // namespace
