// The converter in-process: every letter both ways, decomposed input, charsets, strict errors.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/charset.h"
#include "text/convert.h"

namespace {

using text::Direction;

// Four bytes hold the longest UTF-8 form, and the length EncodeUtf8 returns sizes the string, so
// buf needs no terminator.
std::string Utf8(char32_t ch) {
  char buf[4];
  return std::string(buf, static_cast<std::size_t>(text::EncodeUtf8(ch, buf)));
}

// Converts with default options apart from direction and charset, so characters that don't fit are
// errors here, not replacements. The charset names the text side: the input when encoding, the
// output when decoding. Left out, the text side is UTF-8.
text::Outcome ConvertAs(Direction d, const std::string& in, std::string charset = {}) {
  text::Options o;
  o.direction = d;
  o.charset = std::move(charset);
  return text::Convert(in, o);
}

// Uses EXPECT_TRUE because ASSERT_TRUE can't be used in a function that returns a value. After a
// failure the caller still gets r.output and carries on.
std::string Encoded(const std::string& utf8) {
  text::Outcome r = ConvertAs(Direction::Encode, utf8);
  EXPECT_TRUE(r.ok) << r.error;
  return r.output;
}

// One fixture row. The two spellings are equal for đ and Đ, whose stroke Unicode doesn't treat as
// a separate mark.
struct Letter {
  std::string nfc, nfd;
};

// Every Vietnamese letter with marks as Python's Unicode database composes and decomposes it.
std::vector<Letter> LettersFromUnicodeDatabase() {
  // A file that can't be opened raises no error here; the result is just an empty vector, so
  // callers must check what they got.
  std::ifstream f(KOVANE_SOURCE_DIR "/tests/text/data/letters.txt");
  std::vector<Letter> out;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    // With no tab in the line, tab is npos and tab + 1 wraps to 0, so both fields get the whole
    // line. The nfd/nfc check in the decomposition test then catches the bad row.
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}

// All bytes of the code page that stand for letters beyond ASCII.
std::string AllVietnameseBytes() {
  std::string s;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const char32_t u = text::ToUnicode(static_cast<uint8_t>(b));
    // ToUnicode gives 0 for a byte with no character, so this test drops those bytes together with
    // ASCII.
    if (u >= 0x80) s += static_cast<char>(b);
  }
  return s;
}

TEST(Convert, EveryCharacterOfTheCodePageGoesBothWays) {
  int letters = 0;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = text::ToUnicode(static_cast<uint8_t>(b));
    if (u == 0) continue;
    const std::string byte(1, static_cast<char>(b));
    // Getting the same byte back also proves the table one-to-one: if two bytes shared a
    // character, one of them would fail here.
    EXPECT_EQ(Encoded(Utf8(u)), byte) << "byte " << b;
    text::Outcome back = ConvertAs(Direction::Decode, byte);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.output, Utf8(u)) << "byte " << b;
    letters += u >= 0x80;
  }
  // Twelve vowels (a ă â e ê i o ô ơ u ư y) in six tones make 72 forms; less the six plain ASCII
  // ones that is 66, or 132 in both cases.
  EXPECT_EQ(letters, 134);  // 132 vowels with marks and the two barred d
}

// Compares the code page's table with the fixture without calling Convert, so a failure points at
// one of those two. Set equality catches a missing letter as well as an extra one.
TEST(Convert, CodePageHoldsExactlyTheLettersOfTheUnicodeDatabase) {
  std::set<std::string> ours, theirs;
  for (char b : AllVietnameseBytes()) ours.insert(Utf8(text::ToUnicode(static_cast<uint8_t>(b))));
  for (const Letter& l : LettersFromUnicodeDatabase()) theirs.insert(l.nfc);
  EXPECT_EQ(ours, theirs);
}

TEST(Convert, DecomposedLettersEncodeLikePrecomposedOnes) {
  const auto letters = LettersFromUnicodeDatabase();
  // Without this stop, an unreadable fixture would give no letters and the loop below would pass
  // having checked nothing.
  ASSERT_EQ(letters.size(), 134u);
  for (const Letter& l : letters) {
    if (l.nfc != "đ" && l.nfc != "Đ") { EXPECT_NE(l.nfd, l.nfc) << "fixture not decomposed"; }
    EXPECT_EQ(Encoded(l.nfd), Encoded(l.nfc)) << l.nfc;
    // Equal outputs alone could both be a letter plus leftover marks; one byte shows that the
    // marks were folded into the letter.
    EXPECT_EQ(Encoded(l.nfd).size(), 1u) << l.nfc;
  }
}

// Marks of different combining classes (horn 216, dot below 220, the rest 230) may come in
// either order; marks of one class may not be swapped.
TEST(Convert, MarksComposeInEveryCanonicallyEquivalentOrder) {
  const struct {
    const char* in;
    const char* letter;
  } cases[] = {
      {"u\u031B\u0323", "ự"}, {"u\u0323\u031B", "ự"}, {"a\u0323\u0302", "ậ"},
      {"a\u0302\u0323", "ậ"}, {"ạ\u0302", "ậ"},       {"â\u0323", "ậ"},
      {"a\u0306\u0323", "ặ"}, {"O\u0309\u031B", "Ở"}, {"ơ\u0301", "ớ"},
      {"E\u0302\u0303", "Ễ"}, {"o\u0341", "ó"},       {"y\u0340", "ỳ"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encoded(c.in), Encoded(c.letter)) << c.in;
}

TEST(Convert, StrictErrorsNameLineColumnAndCharacter) {
  const struct {
    Direction d;
    // A std::string rather than a const char*, because the zero-byte case needs an explicit
    // length.
    std::string in;
    std::string error;
  } cases[] = {
      {Direction::Encode, "a@b\n", "line 1, column 2: U+0040 cannot be written in the code page"},
      {Direction::Encode, "xin\nchào {x}",
       "line 2, column 6: U+007B cannot be written in the code page"},
      {Direction::Encode, "Vie\u0323\u0302t €",
       "line 1, column 6: U+20AC cannot be written in the code page"},
      {Direction::Encode, "ok\n\nb\u0301",
       "line 3, column 1: U+0301 cannot be written in the code page"},
      {Direction::Encode, "a\u0301\u0302",
       "line 1, column 1: U+0302 cannot be written in the code page"},
      {Direction::Encode, "á\u0300", "line 1, column 1: U+0300 cannot be written in the code page"},
      {Direction::Encode, "a\u0302\u0301\u0323",
       "line 1, column 1: U+0323 cannot be written in the code page"},
      {Direction::Encode, "e\u0306", "line 1, column 1: U+0306 cannot be written in the code page"},
      {Direction::Encode, "đ\u0301", "line 1, column 1: U+0301 cannot be written in the code page"},
      {Direction::Encode, "\u0301a", "line 1, column 1: U+0301 cannot be written in the code page"},
      {Direction::Encode, "a\x01", "line 1, column 2: U+0001 cannot be written in the code page"},
      {Direction::Encode, "a\x7F", "line 1, column 2: U+007F cannot be written in the code page"},
      {Direction::Encode, "ab\xC3",
       "line 1, column 3: invalid UTF-8 (byte 0xC3); is the text in another charset?"},
      {Direction::Encode, "\n\xC0\xAF",
       "line 2, column 1: invalid UTF-8 (byte 0xC0); is the text in another charset?"},
      {Direction::Encode, "\xED\xA0\x80",
       "line 1, column 1: invalid UTF-8 (byte 0xED); is the text in another charset?"},
      {Direction::Decode, "ab\nc\xFF",
       "line 2, column 2: byte 0xFF is not a character of the code page"},
      {Direction::Decode, "\x7F",
       "line 1, column 1: byte 0x7F is not a character of the code page"},
      {Direction::Decode, std::string("a\0", 2),
       "line 1, column 2: byte 0x00 is not a character of the code page"},
      {Direction::Decode, "\x1B",
       "line 1, column 1: byte 0x1B is not a character of the code page"},
  };
  for (const auto& c : cases) {
    text::Outcome r = ConvertAs(c.d, c.in);
    EXPECT_FALSE(r.ok) << c.in;
    EXPECT_EQ(r.error, c.error) << c.in;
    // A strict failure hands back no partial text, even when valid characters came before the
    // fault, as in "ab\xC3".
    EXPECT_EQ(r.output, "") << c.in;
  }
}

// The 134 letters can't all fit in the 127 bytes 0x80-0xFE, so at least seven sit below 0x80.
// Copying one of these signs through as its ASCII byte would turn it into a letter.
TEST(Convert, AsciiSignsThatAreLettersInTheCodePageAreRefused) {
  for (char c : std::string("@^`{|}~")) {
    text::Outcome r = ConvertAs(Direction::Encode, std::string(1, c));
    EXPECT_FALSE(r.ok) << c;
  }
}

TEST(Convert, TextControlsPassAndALeadingByteOrderMarkIsDropped) {
  const std::string controls = "a\tb\r\nc\fd\x1A";
  EXPECT_EQ(Encoded(controls), controls);
  EXPECT_EQ(ConvertAs(Direction::Decode, controls).output, controls);
  EXPECT_EQ(Encoded("\uFEFFtin"), "tin");
  EXPECT_FALSE(ConvertAs(Direction::Encode, "tin\uFEFF").ok);  // only at the start is it a mark
}

TEST(Convert, ReplaceWritesTheCharacterAndCountsEachLetterOnce) {
  text::Options o;
  o.replace = true;
  o.replacement = U'?';
  // The four replacements are @, €, the b with its two marks, and 0x01. The b is not kept: a
  // letter whose marks don't compose is replaced whole.
  text::Outcome r = text::Convert("a@b€ b\u0301\u0302\x01", o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.output, "a?b? ??");
  EXPECT_EQ(r.replaced, 4u);
  EXPECT_EQ(r.first_replaced_line, 1u);
  EXPECT_EQ(r.first_replaced_column, 2u);

  r = text::Convert("\uFEFFxin\r\nch\u00E0o b\u0301\u0302 \u20AC", o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.replaced, 2u);
  EXPECT_EQ(r.first_replaced_line, 2u);    // a byte order mark takes no column
  EXPECT_EQ(r.first_replaced_column, 6u);  // the marks count with their letter
  r = text::Convert("xin ch\u00E0o", o);
  // Lines count from 1, so 0 means nothing was replaced.
  EXPECT_EQ(r.first_replaced_line, 0u);

  o.direction = Direction::Decode;
  // The replacement is a Unicode character, not a byte: decoding writes it as UTF-8, encoding as
  // its code-page byte.
  o.replacement = U'ạ';
  r = text::Convert("x\x7F\xFFy", o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.output, "xạạy");
  EXPECT_EQ(r.replaced, 2u);
  EXPECT_EQ(r.first_replaced_column, 2u);
}

// With --replace, malformed UTF-8 is replaced by Unicode's rule of maximal subparts: the
// longest start of a well-formed sequence (or a lone byte that starts none) is one character.
TEST(Convert, ReplaceTurnsEachMaximalSubpartOfMalformedUtf8IntoOneCharacter) {
  // Some inputs are split literals because a hex escape takes in every hex digit after it: "\xC3b"
  // would be read as one escape. In Unicode's example F1 80 80, E1 80 and C2 are three faults, the
  // 80 after b is a fourth, and 80 and BF after c make six.
  const struct {
    const char* what;
    std::string in, out;
    std::size_t replaced, line, column;
  } cases[] = {
      {"a three-byte sequence cut short before a blank", "T\xE1\xBB n", "T? n", 1, 1, 2},
      {"a two-byte sequence cut short",
       "a\xC3"
       "b",
       "a?b", 1, 1, 2},
      {"a sequence cut short by the end", "ab\xF0\x9F\x98", "ab?", 1, 1, 3},
      {"an overlong two-byte form", "\xC0\xAF", "??", 2, 1, 1},
      {"an overlong three-byte form", "\xE0\x80\x80", "???", 3, 1, 1},
      {"a surrogate", "\xED\xA0\x80", "???", 3, 1, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 4, 1, 1},
      {"bytes that start nothing", "\xFF\xFEx\x80", "??x?", 3, 1, 1},
      {"Unicode's own example",
       "a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d",
       "a???b?c??d", 6, 1, 2},
      {"the marks after a fault go with it", "\xC3\xCC\x81x", "?x", 1, 1, 1},
      {"columns count a fault as one character", "xin\n\xE1\xBB\xE1\xBB ch\xC3\xA0o \xFF",
       "xin\n?? ch\x81o ?", 3, 2, 1},
  };
  text::Options o;
  o.replace = true;
  o.replacement = U'?';
  for (const auto& c : cases) {
    const text::Outcome r = text::Convert(c.in, o);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.output, c.out) << c.what;
    EXPECT_EQ(r.replaced, c.replaced) << c.what;
    EXPECT_EQ(r.first_replaced_line, c.line) << c.what;
    EXPECT_EQ(r.first_replaced_column, c.column) << c.what;
  }
}

TEST(Convert, ReplacementMustBeAPrintableCharacterOfTheCodePage) {
  EXPECT_TRUE(text::UsableReplacement(U'?'));
  EXPECT_TRUE(text::UsableReplacement(U'đ'));
  EXPECT_FALSE(text::UsableReplacement(U'@'));
  // Convert does write a line feed, so being writable is not enough for a replacement.
  EXPECT_FALSE(text::UsableReplacement(U'\n'));
  EXPECT_FALSE(text::UsableReplacement(U'€'));
}

TEST(Convert, CrlfTurnsOnlyLoneLineFeedsIntoCrLf) {
  for (Direction d : {Direction::Encode, Direction::Decode}) {
    text::Options o;
    o.direction = d;
    EXPECT_EQ(text::Convert("a\nb\r\nc\n", o).output, "a\nb\r\nc\n");
    o.crlf = true;
    // The leading line feed covers the case with no character before it to inspect, and the
    // existing CR LF must not become CR CR LF.
    EXPECT_EQ(text::Convert("\na\nb\r\nc\n", o).output, "\r\na\r\nb\r\nc\r\n");
  }
}

// The whole alphabet through each charset and back: the charset text comes from iconv itself.
TEST(Convert, VietnameseCharsetsStandInForUtf8) {
  std::string utf8 = "Tiếng Việt, đọc báo.\r\n";
  for (char b : AllVietnameseBytes()) utf8 += Utf8(text::ToUnicode(static_cast<uint8_t>(b)));
  // The UTF-8 route gives the reference bytes that each charset below has to match.
  const std::string bytes = Encoded(utf8);
  for (const char* cs : {"VISCII", "TCVN5712-1", "CP1258"}) {
    ASSERT_TRUE(text::CharsetKnown(cs)) << cs;
    text::Recoded in = text::Recode(utf8, "UTF-8", cs);
    ASSERT_TRUE(in.ok) << cs;
    text::Outcome enc = ConvertAs(Direction::Encode, in.text, cs);
    ASSERT_TRUE(enc.ok) << cs << ": " << enc.error;
    EXPECT_EQ(enc.output, bytes) << cs;
    text::Outcome dec = ConvertAs(Direction::Decode, bytes, cs);
    ASSERT_TRUE(dec.ok) << cs << ": " << dec.error;
    // The decoded text is taken back to UTF-8 for comparison, so the check is on the characters
    // rather than on how the charset spells them.
    EXPECT_EQ(text::Recode(dec.output, cs, "UTF-8").text, utf8) << cs;
  }
}

TEST(Convert, Cp1258ToneMarksAreCombiningCharacters) {
  // "ế" in CP1258 is ê (0xEA) followed by the combining acute (0xEC).
  text::Outcome r = ConvertAs(Direction::Encode, "Ti\xEA\xECng", "CP1258");
  ASSERT_TRUE(r.ok) << r.error;
  // Six input bytes give five letters: ê can't be written until the next character is known not to
  // be a mark.
  EXPECT_EQ(r.output, Encoded("Tiếng"));
}

// Position counting works on charset input too: after the line feed, c and d are columns 1 and 2,
// so 0x81 is column 3. The message names the charset given, not UTF-8.
TEST(Convert, InvalidCharsetInputIsReportedWithItsPosition) {
  text::Outcome r = ConvertAs(Direction::Encode, "ab\ncd\x81", "CP1258");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 2, column 3: invalid CP1258 input (byte 0x81)");
  EXPECT_EQ(r.output, "");
}

}  // namespace
