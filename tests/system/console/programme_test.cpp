// Programme files on the console: opening, browsing to choose the start, and file listings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "system/console/programme.h"
#include "system/state/state.h"
#include "system/display/run.h"
#include "machine/conio/console.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using sys::g;
using namespace ops_test;

constexpr const char* kBrowsePrompt = "Nhấn Trắng (SPACE) để tới bản tin sau, ENTER để chọn";
constexpr const char* kEndMessage = "Hết chương trình. Nhấn ENTER để trở về Thực Đơn chính";
constexpr const char* kCannotRead = "Không đọc được chương trình. Nhấn bất cứ nút nào";

// Each test works in a directory of its own, with names short enough for cProg.
class ProgrammeTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The old directory is kept before the change below, so that TearDown can go back to it.
    home = cwd;
    dir = TempDir();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    for (const char* news : {"a.txt", "b.txt", "c.txt"}) WriteFile(".", news, "tin\r\n");
    // As when called from a menu: the menu window on screen rows 21-25.
    dos::textattr(31);
    dos::window(1, 21, 80, 25);
  }
  // The base class is taken down while the test's directory is still the current one; the way back
  // comes last.
  void TearDown() override {
    ConsoleTest::TearDown();
    (void)::chdir(home.c_str());
  }
  // Writes the file and names it in g.cProg but opens nothing: g.bsProg is left to the call under
  // test.
  void Programme(const std::string& text) {
    WriteFile(".", "prog.ct", text);
    std::snprintf(g.cProg, sizeof g.cProg, "prog.ct");
  }
  // Row 23 each time a key was waited for.
  std::vector<std::string> ShownEntries() {
    std::vector<std::string> rows;
    for (const Screen& s : host.at_input) rows.push_back(s[22]);
    return rows;
  }
  // The entry the next run begins with.
  std::string NextRunEntry() {
    // The choice is checked by what is read next, not by a file offset: GetNews leaves the name of
    // the entry in g.cNews.
    sys::GetNews();
    return g.cNews;
  }
  std::string home, dir;
};

TEST_F(ProgrammeTest, EnterAtOnceChoosesTheFirstEntry) {
  Programme("a.txt\nb.txt\nc.txt\n");
  Keys({kEnter});
  EXPECT_EQ(sys::SelectNews(), 1);
  // fNew is 1 after a choice; a browse that runs past the last entry leaves it 0.
  EXPECT_EQ(g.fNew, 1);
  ASSERT_EQ(host.at_input.size(), 1u);
  EXPECT_EQ(host.at_input[0][22], "a.txt");
  EXPECT_EQ(host.at_input[0][24], kBrowsePrompt);
  EXPECT_EQ(NextRunEntry(), "a.txt");
}

TEST_F(ProgrammeTest, ChoosingTheThirdEntryReadsPastTheTwoBefore) {
  Programme("a.txt\r\nb.txt\r\nc.txt\r\n");
  Keys({kSpace, 'x', kF1, kSpace, kEnter});  // other keys are passed over
  EXPECT_EQ(sys::SelectNews(), 1);
  // One row per key waited for: a before the first Space, b before x, F1 and the second Space, c
  // before Enter. F1 counts as one wait although it gives two codes.
  EXPECT_EQ(ShownEntries(),
            (std::vector<std::string>{"a.txt", "b.txt", "b.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(NextRunEntry(), "c.txt");
  // -1 means that no second code is waiting: the scan code of F1 was taken too and cannot reach
  // the next reader as a key.
  EXPECT_EQ(machine::machine.kbd.pending_scan, -1);
}

TEST_F(ProgrammeTest, AnEmptyLineIsShownAsAnEmptyRowAndCanBePassed) {
  Programme("a.txt\n\nb.txt\n");
  Keys({kSpace, kSpace, kEnter});
  EXPECT_EQ(sys::SelectNews(), 1);
  // Three lines make three stops; the empty one needs a Space of its own.
  EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"a.txt", "", "b.txt"}));
  EXPECT_EQ(NextRunEntry(), "b.txt");
}

TEST_F(ProgrammeTest, PassingTheLastEntryEndsTheBrowseAndClosesTheProgramme) {
  // Both texts hold two entries, as the byte 0x1A ends the second text before c.txt. Its literal
  // is split there because the c would otherwise be read as a further hex digit of \x1a.
  for (const char* text : {"a.txt\nb.txt\n",
                           "a.txt\r\nb.txt\r\n\x1a"
                           "c.txt\n"}) {
    host.at_input.clear();
    Programme(text);
    // The first Space passes a, the second passes b and meets the end, and q answers the end
    // message, which accepts a key other than Enter.
    Keys({kSpace, kSpace, 'q'});
    EXPECT_EQ(sys::SelectNews(), 0);
    ASSERT_EQ(host.at_input.size(), 3u);
    EXPECT_EQ(host.at_input[2][23], kEndMessage);
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(g.bsProg, nullptr);
    EXPECT_EQ(g.fNew, 0);
  }
}

TEST_F(ProgrammeTest, WithoutAFinalLineEndTheBrowseWrapsAndAChoiceAfterTheWrapHolds) {
  Programme("a.txt\nb.txt");
  // With no line end after b.txt the second Space leads back to a.txt instead of to the end
  // message, and Enter chooses it there.
  Keys({kSpace, kSpace, kEnter});
  EXPECT_EQ(sys::SelectNews(), 1);
  EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
  EXPECT_EQ(NextRunEntry(), "a.txt");
}

TEST_F(ProgrammeTest, ALineOfAHundredCharactersIsTwoEntries) {
  const std::string line(100, 'x');
  Programme(line + "\na.txt\n");
  // One entry holds at most 79 characters, so the 100 become 79 and 21. Each piece is a stop, and
  // two Spaces are needed to reach a.txt.
  Keys({kSpace, kSpace, kEnter});
  sys::SelectNews();
  EXPECT_EQ(ShownEntries(),
            (std::vector<std::string>{line.substr(0, 79), line.substr(79), "a.txt"}));
}

TEST_F(ProgrammeTest, AProgrammeOfMoreThan255EntriesIsPositionedRight) {
  std::string text;
  for (int i = 1; i <= 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%03d.txt\n", i);
    text += name;
  }
  Programme(text);
  // 289 Spaces pass entries 1 to 289 and leave 290 on show. A count kept in 8 bits would make 290
  // into 34 and position the next run at the wrong entry.
  for (int i = 1; i < 290; ++i) Keys({kSpace});
  Keys({kEnter});
  EXPECT_EQ(sys::SelectNews(), 1);
  EXPECT_EQ(host.at_input.back()[22], "n290.txt");
  EXPECT_EQ(NextRunEntry(), "n290.txt");
}

TEST_F(ProgrammeTest, BrowsingWithoutAReadableProgrammeWaitsForAKeyAndGivesUp) {
  for (const char* name : {"", "none.ct"}) {
    host.at_input.clear();
    std::snprintf(g.cProg, sizeof g.cProg, "%s", name);
    Keys({'z'});
    // -1 tells an unreadable programme from a browse that ran to its end, which gives 0.
    EXPECT_EQ(sys::SelectNews(), -1);
    ASSERT_EQ(host.at_input.size(), 1u);
    EXPECT_EQ(host.at_input[0][23], kCannotRead);
    EXPECT_EQ(Row(24), "");
    // This message waits for a key and is silent; the one for a programme that fails to open in
    // GetChuongTrinh rings the bell and pauses instead.
    EXPECT_EQ(host.bells, 0);
  }
}

TEST_F(ProgrammeTest, OpeningAMissingProgrammeIsReportedWithItsName) {
  Programme("a.txt\n");
  // A programme is opened first, so that the null g.bsProg below shows that a failed open does not
  // leave the earlier one in use.
  ASSERT_EQ(sys::GetChuongTrinh(), 1);
  std::snprintf(g.cProg, sizeof g.cProg, "gone.ct");
  EXPECT_EQ(sys::GetChuongTrinh(), 0);
  EXPECT_EQ(g.bsProg, nullptr);
  ASSERT_EQ(host.at_pause.size(), 1u);
  EXPECT_EQ(host.at_pause[0][23], "Không mở được hồ sơ gone.ct");
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(Row(24), "");
}

class ListingTest : public ProgrammeTest {
 protected:
  void Files(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      // The numbers are padded with zeros so that the order of the names is also the order of the
      // numbers, which RowOfNames counts on.
      std::snprintf(name, sizeof name, "f%03d.t", i);
      WriteFile(".", name, "");
    }
  }
  // The expected text of a listing row: five names from number first on, each in a slot of 15
  // columns. Trailing blanks go, as they do in rows read back from the screen.
  static std::string RowOfNames(int first) {
    std::string row;
    for (int i = first; i < first + 5; ++i) {
      char slot[16];
      std::snprintf(slot, sizeof slot, "f%03d.t", i);
      row += slot;
      // The row already includes the name here, so this fills up its slot: f001.t has 6 characters
      // and gets 9 blanks.
      row.resize(row.size() + 15 - std::string(slot).size(), ' ');
    }
    while (row.back() == ' ') row.pop_back();
    return row;
  }
};

TEST_F(ListingTest, NinetyFiveNamesFillTheScreenThenWaitAndScrollOneRow) {
  Files(95);
  Keys({kSpace});
  sys::ListFile("f*.t");
  ASSERT_EQ(host.at_input.size(), 1u);
  const Screen& full = host.at_input[0];
  EXPECT_EQ(full[0], RowOfNames(1));
  // Row 19 begins with name 18 * 5 + 1 = 91, so 95 names fill 19 rows and row 20 is left for the
  // notice.
  EXPECT_EQ(full[18], RowOfNames(91));
  EXPECT_EQ(full[19], "(Con tiep...)");
  // The key moves the listing up one row: names 6 to 10 come to row 1, and 91 to 95 from row 19 to
  // row 18.
  EXPECT_EQ(Row(1), RowOfNames(6));
  EXPECT_EQ(Row(18), RowOfNames(91));
  EXPECT_EQ(Row(19), "");
  EXPECT_EQ(Row(20), "");
  EXPECT_EQ(AttrAt(1, 1), 15);
}

TEST_F(ListingTest, TheNinetySixthNameStandsOnRowNineteenAfterTheFirstKey) {
  Files(96);
  Keys({kSpace});
  sys::ListFile("F*.T");  // matched as DOS matches names, in any case
  EXPECT_EQ(host.at_input.size(), 1u);
  EXPECT_EQ(Row(18), RowOfNames(91));
  EXPECT_EQ(Row(19), "f096.t");
  // One slot of 15 columns is filled, so the cursor stands in column 16, where the next name would
  // begin.
  EXPECT_EQ(machine::machine.text.cur_x, 16);
}

TEST_F(ListingTest, LongNamesAreCutSoTheColumnsStayAligned) {
  WriteFile(".", "a-very-long-file-name.txt", "");
  WriteFile(".", "b.t", "");
  // The pattern also takes in the a.txt, b.txt and c.txt of SetUp. The long name comes first
  // because '-' sorts before '.'.
  sys::ListFile("*.t*");
  // Cut to 14 characters and a '~' (which the console font shows as the letter it stands for
  // in the code page); the next name, a.txt, still starts at column 16.
  EXPECT_EQ(machine::machine.text.cells[0][14].ch, '~');
  EXPECT_EQ(Row(1).substr(0, 14), "a-very-long-fi");
  EXPECT_EQ(machine::machine.text.cells[0][15].ch, 'a');
  EXPECT_EQ(machine::machine.text.cells[0][16].ch, '.');
  // Bytes: 14 letters, the three of the UTF-8 form of the cut mark, then the next slot.
  EXPECT_EQ(Row(1).substr(14 + 3), "a.txt          b.t            b.txt          c.txt");
}

TEST_F(ListingTest, ControlBytesInNamesShowAsQuestionMarks) {
  // Line feed, carriage return, bell and backspace are the four that would move the cursor or ring
  // if they were written out as they are; i.t is the plain name that must still land in the fifth
  // slot.
  for (const char* name : {"a\nb.t", "c\rd.t", "e\af.t", "g\bh.t", "i.t"}) WriteFile(".", name, "");
  sys::ListFile("*.t");
  // Each name in its own slot on row 1, nothing moved or overwritten.
  EXPECT_EQ(Row(1), "a?b.t          c?d.t          e?f.t          g?h.t          i.t");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(host.bells, 0);
}

TEST_F(ListingTest, APatternMatchingNothingLeavesTheListingBlank) {
  // A mark on row 6 of the listing area: it must be gone even though no name is written over it.
  machine::machine.text.cells[5][5].ch = 'X';
  sys::ListFile("*.none");
  EXPECT_EQ(Row(6), "");
  // The listing keeps to rows 1 to 20, above the menu's five rows.
  EXPECT_EQ(machine::machine.text.win_bottom, 20);
  EXPECT_TRUE(host.at_input.empty());
}

}  // namespace
