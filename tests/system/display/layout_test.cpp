// The line layout: cuts, line ends, blanks, end markers and full lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/screen.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using kovane_test::PageReader;
using kovane_test::RunText;
using sys::g;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kovane_test::ResetSystem(4);
    ASSERT_EQ(sys::InitSystem(), 0);
  }
  // One call of the layout on the whole of text, as the run loop makes it.
  int16_t Line(const std::string& text, int16_t width = 19) {
    return sys::ShowOneLine(width, static_cast<int16_t>(text.size()), text.c_str());
  }
};

TEST_F(LayoutTest, SevenBytesAreCutAtTheBlankBeforeTheLimit) {
  PageReader reader;
  const std::string text = "abc def";
  // Five cells would take "abc d", so the cut goes back behind the blank: 3 letters and the blank
  // make 4 bytes. The caller moves on by this count, as substr(4) does below.
  EXPECT_EQ(Line(text, 5), 4);
  ASSERT_EQ(reader.current.size(), 1u);
  EXPECT_EQ(reader.current[0], "abc ");
  EXPECT_EQ(g.CharNo, 1);
  EXPECT_EQ(g.LineNo, 2);
  EXPECT_EQ(Line(text.substr(4), 5), 3);
  EXPECT_EQ(reader.current[1], "def");
}

struct FlowCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class FlowTest : public LayoutTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowTest, TextFlowsIntoTheseLines) {
  const auto pages = RunText(GetParam().text);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], GetParam().lines);
}

const std::string k19(19, 'a');

// A line end draws as a blank and merges with the blanks beside it. The 25 letters of the long
// word split into 19 and 6. In the tab case 16 letters and the tab use 17 of 19 cells, so the next
// word, five letters long, moves down whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowTest,
    ::testing::Values(
        FlowCase{"WordEndingAtTheLimitStaysOnTheLine", k19 + " bb", {k19, "bb"}},
        FlowCase{"LineEndShowsAsOneBlank", "abc\r\ndef ghi", {"abc def ghi"}},
        FlowCase{"RunOfLineEndsShowsAsOneBlank", "abc\r\n\r\ndef", {"abc def"}},
        FlowCase{"LoneLineEndsTakeNothingAlong", "ab\rXcd\nYef", {"ab Xcd Yef"}},
        FlowCase{"LfLineEndsKeepEachLinesFirstLetter", "Da\nNang\nHue", {"Da Nang Hue"}},
        FlowCase{"LfCrIsTwoLineEndsShownAsOneBlank", "ab\n\rcd", {"ab cd"}},
        FlowCase{"CrBeforeACrLfPairIsALoneLineEnd", "ab\r\r\ncd", {"ab cd"}},
        FlowCase{"BlanksAtTheFirstColumnAndRunsOfBlanksShowAsOne", "   abc    def", {"abc def"}},
        FlowCase{"WordLongerThanTheLineFillsItAndGoesOn",
                 std::string(25, 'x') + " y",
                 {std::string(19, 'x'), "xxxxxx y"}},
        FlowCase{"LastWordOfTheTextStaysBesideTheWordBeforeIt", "abc def", {"abc def"}},
        FlowCase{"TabIsAPlaceToCutAndTakesACell",
                 "abcdefghijklmnop\tqrstu",
                 {"abcdefghijklmnop\t", "qrstu"}},
        FlowCase{
            "LineEndAtTheCutBecomesASwallowedBlankOnTheNextLine", k19 + "\r\nabc", {k19, "abc"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(LayoutTest, NineteenLettersAndABlankFillTheLineExactly) {
  PageReader reader;
  // The blank has no cell left but is consumed with the line, 19 + 1 = 20 bytes, so the next call
  // starts at the word.
  EXPECT_EQ(Line(k19 + " next"), 20);
  EXPECT_EQ(reader.current[0], k19);
  EXPECT_EQ(g.CharNo, 1);
  EXPECT_EQ(g.LineNo, 2);
}

class EndMarkerTest : public LayoutTest, public ::testing::WithParamInterface<char> {};

TEST_P(EndMarkerTest, MarkerAfterTextEndsThePageWhereItStands) {
  const std::string text = std::string("abc") + GetParam() + "def";
  // The count takes in the marker, 3 + 1 = 4, and leaves "def" for the next page.
  EXPECT_EQ(Line(text), 4);
  EXPECT_EQ(g.fNewPage, 1);
  EXPECT_EQ(g.fNewLine, 1);
  EXPECT_EQ(g.CharNo, 4);  // no NextLine: the next page's first line starts at this column
  EXPECT_EQ(g.LineNo, 1);
}

// With nothing drawn yet there is no page to end, so the marker is passed over without asking for
// a new one.
TEST_P(EndMarkerTest, MarkerAtTheFirstColumnOfTheFirstLineIsConsumedAlone) {
  const std::string text = std::string(1, GetParam()) + "def";
  EXPECT_EQ(Line(text), 1);
  EXPECT_EQ(g.fNewPage, 0);
  EXPECT_EQ(g.CharNo, 1);
  EXPECT_EQ(g.LineNo, 1);
}

INSTANTIATE_TEST_SUITE_P(CtrlZAndNul, EndMarkerTest, ::testing::Values('\x1a', '\0'));

TEST_F(LayoutTest, LineEndBeforeTheFinalMarkerEndsTheLineSoTheNextPageStartsAtColumnOne) {
  PageReader reader;
  const std::string text = "Xin chao\r\n\x1a";
  EXPECT_EQ(Line(text), 10);
  EXPECT_EQ(reader.current[0], "Xin chao ");
  EXPECT_EQ(g.fNewPage, 0);
  EXPECT_EQ(Line(text.substr(10)), 1);
  EXPECT_EQ(g.fNewPage, 1);
  EXPECT_EQ(g.LineNo, 2);
  EXPECT_EQ(g.CharNo, 1);
}

TEST_F(LayoutTest, LastLineOfThePageSetsNewPageAndKeepsItsLineNumber) {
  // On the last line the number does not move past TextLen; NextPage is what sets it back to 1.
  g.LineNo = g.TextLen;
  Line("abc def");
  EXPECT_EQ(g.fNewPage, 1);
  EXPECT_EQ(g.LineNo, g.TextLen);
  EXPECT_EQ(g.CharNo, 1);
}

TEST_F(LayoutTest, LineEndAsTheLastByteLeavesTheTerminatorUncounted) {
  // A CR at the end has only the NUL behind the text after it, which it does not take along.
  EXPECT_EQ(Line("abc\r"), 4);
  EXPECT_EQ(Line("abc\r\n"), 5);
  // Swallowed blanks count as consumed too: 1 + 18 + 1 = 20 bytes.
  EXPECT_EQ(Line("a" + std::string(18, ' ') + "\r"), 20);
}

TEST_F(LayoutTest, NothingAvailableDrawsNothing) {
  PageReader reader;
  EXPECT_EQ(Line(""), 0);
  EXPECT_TRUE(reader.current.empty());
  EXPECT_EQ(g.LineNo, 1);
}

struct Metrics {
  int16_t char_size, width;
};

class MagnificationTest : public ::testing::TestWithParam<Metrics> {};

TEST_P(MagnificationTest, LongWordFillsEveryLineToTextWidthCells) {
  kovane_test::ResetSystem(GetParam().char_size);
  ASSERT_EQ(sys::InitSystem(), 0);
  const int16_t width = GetParam().width;
  const auto pages = RunText(std::string(width * 2 + 3, 'w'));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0],
            (std::vector<std::string>{std::string(width, 'w'), std::string(width, 'w'), "www"}));
}

INSTANTIATE_TEST_SUITE_P(AllSizes, MagnificationTest,
                         ::testing::Values(Metrics{1, 79}, Metrics{2, 39}, Metrics{3, 26},
                                           Metrics{4, 19}, Metrics{5, 15}, Metrics{6, 12},
                                           Metrics{7, 10}, Metrics{8, 9}));

}  // namespace
