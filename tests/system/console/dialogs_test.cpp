// ExecCmd and its dialogs, driven by keys: transitions, page time, magnification, colours.
#include <gtest/gtest.h>

#include <string>

#include "system/console/dispatch.h"
#include "system/state/state.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using sys::g;
using namespace ops_test;

// Rows are read back without their trailing blanks.
constexpr const char* kPageTimePrompt = "Cho biết Thời gian chờ (tính bằng 1/10 giây):";
constexpr const char* kRefused = "Độ phóng đại ngoài mức cho phép!";

class DialogTest : public ConsoleTest {
 protected:
  // Leaves the dispatcher from a sub-menu: Esc to the main menu, then N and Enter.
  void Leave() { Keys({kEsc, 'N', kEnter}); }
  // Settings menu, then its hot key and Enter.
  void Settings(char key) { Keys({'D', kEnter, static_cast<uint16_t>(key), kEnter}); }
};

TEST_F(DialogTest, EnterTwiceInTheMainMenuOpensThePageTimeDialog) {
  Keys({kEnter, kEnter});
  Type("7");
  Keys({kEnter});
  Leave();
  sys::ExecCmd();
  // The screen when the first key of the answer was waited for: the prompt on row 23.
  ASSERT_GE(host.at_input.size(), 3u);
  EXPECT_EQ(host.at_input[2][22], kPageTimePrompt);
  EXPECT_EQ(host.cells_at_input[2].cur_x, 47);  // the answer is echoed behind the prompt
  EXPECT_EQ(host.at_input[2][21], "[D/C]    (T)ốc_Độ   (M)àu_Sắc   (P)hóng_Đại   (G)iữ    (Đ)ọc");
  EXPECT_EQ(g.iDelay, 7);
}

TEST_F(DialogTest, PageTimeTakesTheNumberAsTheStandardConversionReadsIt) {
  const struct {
    const char* answer;
    int16_t delay;
  } cases[] = {{"", 35},      {"0", 35},   {"12abc", 12},   {"-5", -5},
               {"  +40", 40}, {"abc", 35}, {"70000", 4464}, {"99999999999999999999", -1}};
  for (const auto& c : cases) {
    g.iDelay = 1;
    Settings('T');
    TypeLine(c.answer);
    Leave();
    sys::ExecCmd();
    EXPECT_EQ(g.iDelay, c.delay) << '"' << c.answer << '"';
    EXPECT_EQ(Row(23), "");
  }
}

TEST_F(DialogTest, AnswersAreCutAtTheirBuffers) {
  Settings('T');
  TypeLine(std::string(78, ' ') + "42");  // the 80th character does not fit
  Leave();
  sys::ExecCmd();
  EXPECT_EQ(g.iDelay, 4);
}

TEST_F(DialogTest, MagnificationOutsideOneToEightIsRefusedWithTheBellForThreeSeconds) {
  for (const char* answer : {"", "0", "9", "-3"}) {
    host.at_pause.clear();
    host.bells = 0;
    Settings('P');
    TypeLine(answer);
    Leave();
    const int64_t before = host.now_ms;
    sys::ExecCmd();
    EXPECT_EQ(g.CharSize, 4) << '"' << answer << '"';
    ASSERT_EQ(host.at_pause.size(), 1u) << '"' << answer << '"';
    EXPECT_EQ(host.at_pause[0][23], kRefused);
    EXPECT_EQ(host.now_ms - before, 3000);
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(Row(24), "");
  }
}

TEST_F(DialogTest, MagnificationFromOneToEightIsTakenSilently) {
  for (const char* answer : {"8", "1", "3xyz"}) {
    Settings('P');
    TypeLine(answer);
    Leave();
    sys::ExecCmd();
    EXPECT_EQ(g.CharSize, answer[0] - '0');
  }
  EXPECT_TRUE(host.at_pause.empty());
  EXPECT_EQ(host.bells, 0);
}

TEST_F(DialogTest, ColourDialogShowsBackgroundSamplesThenTextColourSamples) {
  Settings('M');
  TypeLine("1");
  TypeLine("14");
  Leave();
  sys::ExecCmd();
  EXPECT_EQ(g.BGColor, 1);
  EXPECT_EQ(g.FGColor, 14);
  EXPECT_EQ(g.BGpalcol, 1);
  EXPECT_EQ(g.FGpalcol, 62);

  // The screens at the first key of each answer: 'D', Enter, 'M', Enter come before them.
  ASSERT_GE(host.at_input.size(), 7u);
  const Screen& background = host.at_input[4];
  EXPECT_EQ(background[22], "Cho màu Nền:");
  EXPECT_EQ(background[23], std::string(24, ' ') + "0 1 2 3 4 5 6 7");
  const machine::TextScreen& bg_cells = host.cells_at_input[4];
  for (int c = 0; c <= 7; ++c) {
    EXPECT_EQ(bg_cells.cells[22][24 + 2 * c].attr, (c << 4) | 15) << "colour " << c;
    EXPECT_EQ(bg_cells.cells[22][25 + 2 * c].attr, 15) << "after colour " << c;
    EXPECT_EQ(bg_cells.cells[23][24 + 2 * c].attr, 15);
  }
  EXPECT_EQ(bg_cells.cur_x, 14);  // the answer is echoed from column 14

  const Screen& text = host.at_input[6];
  EXPECT_EQ(text[22], "Cho màu Chữ:" + std::string(12, ' ') +
                          "0  1  2  3  4  5  6  7  8  9  10 11 12 13 14 15");
  EXPECT_EQ(text[23], "");  // the numbers under the background samples are gone
  const machine::TextScreen& fg_cells = host.cells_at_input[6];
  EXPECT_EQ(fg_cells.cells[22][24].attr, 15);
  for (int c = 1; c <= 15; ++c) EXPECT_EQ(fg_cells.cells[22][24 + 3 * c].attr, c) << "colour " << c;
  EXPECT_EQ(fg_cells.cells[21][0].attr, 31);  // the title row keeps the menu's colours
}

TEST_F(DialogTest, EmptyColourAnswersSelectColourZeroForBoth) {
  Settings('M');
  Keys({kEnter, kEnter});
  Leave();
  sys::ExecCmd();
  EXPECT_EQ(g.BGColor, 0);
  EXPECT_EQ(g.FGColor, 0);
  EXPECT_EQ(g.FGpalcol, 0);
}

TEST_F(DialogTest, ColourNumbersOutsideTheSixteenLeaveTheColourAsItWas) {
  g.BGColor = 2;
  g.FGColor = 11;
  Settings('M');
  TypeLine("16");
  TypeLine("-1");
  Leave();
  sys::ExecCmd();
  EXPECT_EQ(g.BGColor, 2);
  EXPECT_EQ(g.FGColor, 11);
  EXPECT_EQ(g.BGpalcol, 2);
  EXPECT_EQ(g.FGpalcol, 59);
}

// An answer's low 8 bits are the colour, when they name one of the sixteen.
struct ColourAnswer {
  const char* typed;
  int colour;  // -1: as it was (2 for the background, 11 for the text)
};

class ColourAnswerTest : public DialogTest, public ::testing::WithParamInterface<ColourAnswer> {};

TEST_P(ColourAnswerTest, LowEightBitsOfTheAnswerAreTheColour) {
  for (const bool background : {true, false}) {
    g.BGColor = 2;
    g.FGColor = 11;
    Settings('M');
    TypeLine(background ? GetParam().typed : "2");
    TypeLine(background ? "11" : GetParam().typed);
    Leave();
    sys::ExecCmd();
    const int expected = GetParam().colour >= 0 ? GetParam().colour : background ? 2 : 11;
    EXPECT_EQ(background ? g.BGColor : g.FGColor, expected) << GetParam().typed;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ColourAnswerTest,
                         ::testing::Values(ColourAnswer{"257", 1}, ColourAnswer{"-255", 1},
                                           ColourAnswer{"271", 15}, ColourAnswer{"256", 0},
                                           ColourAnswer{"272", -1}, ColourAnswer{"-1", -1},
                                           ColourAnswer{"7", 7}));

TEST_F(DialogTest, EscInAnyMenuShowsTheMainMenuAndOnlyNLeaves) {
  Keys({kEsc, 'T', kEnter, kEsc, 'D', kEnter, kEsc, kEsc, 'N', kEnter});
  sys::ExecCmd();
  // The first letter of the title at each key: [T/C] main, [C/T] programme, [D/C] settings.
  std::string menus;
  for (const Screen& s : host.at_input) menus += s[21].substr(1, 1);
  EXPECT_EQ(menus, "TTTCTTDTTT");
}

TEST_F(DialogTest, RunWithoutAProgrammeDoesNothing) {
  Keys({'C', kEnter, 'N', kEnter});
  sys::ExecCmd();
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
  EXPECT_EQ(host.at_input.size(), 4u);
}

}  // namespace
