// The keyboard's own composer, from a small table in X's Compose syntax: what each key of a
// sequence does, as Xlib's local input method does it.
#include <gtest/gtest.h>

#include "hosts/x11/composer.h"

#include <X11/keysym.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosts::x11::Composer;
using Step = Composer::Step;

// Dead keys, a Compose-key sequence of three keys, a dead key and Compose key together, a
// sequence given twice, escapes, and lines the composer must leave out.
constexpr char kTable[] = R"(# a comment
include "%L"
<dead_acute> <e>			: "é"	eacute # LATIN SMALL LETTER E WITH ACUTE
<dead_acute> <E>			: "É"	Eacute
<dead_acute> <space>			: "'"	apostrophe
<dead_acute> <dead_circumflex> <e>	: "ế"	U1EBF
<dead_belowdot> <ecircumflex>		: "ệ"
<Multi_key> <d> <minus>			: "đ"	dstroke
<Multi_key> <apostrophe> <a>		: "x"
<Multi_key> <apostrophe> <a>		: "á"	aacute
<Multi_key> <slash> <slash>		: "\\"	backslash
<Multi_key> <quotedbl> <quotedbl>	: "\""	quotedbl
<dead_hook> <u>				: "\n"
!Ctrl <dead_grave> <a>			: "à"
<dead_grave> <nosuchkeysym>		: "?"
<dead_tilde> <o>			"õ"
)";

// One key press and what Press() must answer to it. Steps other than kText carry "" here, which is
// never compared: for those the test asks instead that the caller's string is left as it was.
struct Press {
  KeySym key;
  Step step;
  const char* text;  // when the step is kText
};

// The presses go to one composer in order, so each expected step depends on the keys before it:
// XK_q is kSwallowed right after a dead key, but kNotMine on the next press, when no sequence is
// under way.
struct Case {
  const char* what;
  std::vector<Press> presses;
};

TEST(Composer, EachKeyOfASequenceIsTakenEndsItOrIsLeftAlone) {
  // Cases that end in kNotMine on a plain key also show that the failed sequence is gone: were the
  // dead acute still held after XK_Return, the following XK_e would give "é".
  const Case cases[] = {
      {"a dead key and the letter it completes",
       {{XK_dead_acute, Step::kSwallowed, ""}, {XK_e, Step::kText, "é"}}},
      {"Shift pressed inside the sequence is left alone and the sequence goes on",
       {{XK_dead_acute, Step::kSwallowed, ""},
        {XK_Shift_L, Step::kNotMine, ""},
        {XK_ISO_Level3_Shift, Step::kNotMine, ""},
        {XK_E, Step::kText, "É"}}},
      {"two dead keys and a letter",
       {{XK_dead_acute, Step::kSwallowed, ""},
        {XK_dead_circumflex, Step::kSwallowed, ""},
        {XK_e, Step::kText, "ế"}}},
      {"a letter that completes nothing is swallowed with the dead key",
       {{XK_dead_acute, Step::kSwallowed, ""},
        {XK_q, Step::kSwallowed, ""},
        {XK_q, Step::kNotMine, ""}}},
      {"a second dead key that continues nothing drops the sequence; the next key is plain",
       {{XK_dead_acute, Step::kSwallowed, ""},
        {XK_dead_belowdot, Step::kSwallowed, ""},
        {XK_ecircumflex, Step::kNotMine, ""}}},
      {"Enter inside a sequence is swallowed",
       {{XK_dead_acute, Step::kSwallowed, ""},
        {XK_Return, Step::kSwallowed, ""},
        {XK_e, Step::kNotMine, ""}}},
      {"a Compose-key sequence of three keys",
       {{XK_Multi_key, Step::kSwallowed, ""},
        {XK_d, Step::kSwallowed, ""},
        {XK_minus, Step::kText, "đ"}}},
      {"a sequence given twice keeps its last text",
       {{XK_Multi_key, Step::kSwallowed, ""},
        {XK_apostrophe, Step::kSwallowed, ""},
        {XK_a, Step::kText, "á"}}},
      {"escaped backslash and quote",
       {{XK_Multi_key, Step::kSwallowed, ""},
        {XK_slash, Step::kSwallowed, ""},
        {XK_slash, Step::kText, "\\"},
        {XK_Multi_key, Step::kSwallowed, ""},
        {XK_quotedbl, Step::kSwallowed, ""},
        {XK_quotedbl, Step::kText, "\""}}},
      {"keys that begin no sequence",
       {{XK_e, Step::kNotMine, ""},
        {XK_Shift_L, Step::kNotMine, ""},
        {XK_Return, Step::kNotMine, ""}}},
      {"lines with modifiers, unknown keysyms, other escapes or no colon are left out",
       {{XK_dead_grave, Step::kNotMine, ""},
        {XK_dead_hook, Step::kNotMine, ""},
        {XK_dead_tilde, Step::kNotMine, ""}}},
      {"after a sequence ends, the next one starts afresh",
       {{XK_dead_belowdot, Step::kSwallowed, ""},
        {XK_ecircumflex, Step::kText, "ệ"},
        {XK_dead_acute, Step::kSwallowed, ""},
        {XK_space, Step::kText, "'"}}},
  };
  for (const Case& c : cases) {
    // A new composer for each case, so that a sequence left half done by a failing case cannot
    // change the steps of the next.
    Composer composer;
    // Load() must succeed although kTable also holds lines that are left out; one unusable line
    // does not reject the rest.
    ASSERT_TRUE(composer.Load(kTable));
    for (size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      // A marker no sequence produces, set again before each press, so that a write to the string
      // on kSwallowed or kNotMine shows.
      std::string text = "unchanged";
      EXPECT_EQ(composer.Press(p.key, &text), p.step) << c.what << ", key " << i;
      // The else below pairs with this if, not with one inside EXPECT_EQ: gtest's macros are built
      // to be used in an unbraced if.
      if (p.step == Step::kText) EXPECT_EQ(text, p.text) << c.what << ", key " << i;
      else EXPECT_EQ(text, "unchanged") << c.what << ", key " << i;
    }
  }
}

// XK_e would complete "é" if the dead key were still held, so kNotMine at the end proves that
// Reset() dropped the keys themselves and not just the composing() flag.
TEST(Composer, ResetDropsTheSequenceUnderWay) {
  Composer composer;
  ASSERT_TRUE(composer.Load(kTable));
  std::string text;
  EXPECT_EQ(composer.Press(XK_dead_acute, &text), Step::kSwallowed);
  EXPECT_TRUE(composer.composing());
  composer.Reset();
  EXPECT_FALSE(composer.composing());
  EXPECT_EQ(composer.Press(XK_e, &text), Step::kNotMine);
}

TEST(Composer, ATableWithoutSequencesOrAMissingFileLoadsNothing) {
  Composer composer;
  // Three lines, none of which yields a sequence: the include must bring in nothing, and an
  // unknown keysym discards its whole line. Load() reports that as false.
  EXPECT_FALSE(composer.Load("# nothing\ninclude \"%L\"\n<nosuchkeysym> <a> : \"x\"\n"));
  std::string text;
  EXPECT_EQ(composer.Press(XK_dead_acute, &text), Step::kNotMine);
  // A failed LoadFile() is reported by its result, and loaded() stays false after both failures.
  EXPECT_FALSE(composer.LoadFile("/nonexistent/kovane-compose"));
  EXPECT_FALSE(composer.loaded());
}

// The table as the window reads it, from its file, whole: the last line without a line end.
TEST(Composer, ReadsTheTableFromItsFile) {
  // A writable array, because mkstemp replaces the X's in place with the name it chose.
  char path[] = "/tmp/kovane-composer-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  // One comment line of 5000 bytes put before the sequences, so a reader that stopped after a
  // first block of, say, 4096 bytes would find none of them.
  std::string table(5000, '#');
  table += "\n<dead_acute> <e> : \"é\"\n<dead_hook> <a> : \"ả\"";
  // A short write would leave a cut table and make the later checks misleading, so the test stops
  // here.
  ASSERT_EQ(::write(fd, table.data(), table.size()), static_cast<ssize_t>(table.size()));
  ::close(fd);
  // The key presses come after the file is unlinked, so they rely on what LoadFile() has already
  // taken in.
  Composer composer;
  EXPECT_TRUE(composer.LoadFile(path));
  ::unlink(path);
  std::string text;
  // Uses the table's last sequence, which is lost if either the end of the file or the line
  // without a line end is dropped.
  EXPECT_EQ(composer.Press(XK_dead_hook, &text), Step::kSwallowed);
  EXPECT_EQ(composer.Press(XK_a, &text), Step::kText);
  EXPECT_EQ(text, "ả");
}

}  // namespace
