// UTF-8 news files: which files are taken for UTF-8, and what the layout then reads.
#include "text/news_utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text/codepage.h"

namespace {

namespace fs = std::filesystem;

// The code-page twin of a text, made letter by letter from the code page's own table rather
// than by the converter under test.
std::string CodePage(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) {
    const int b = text::FromUnicode(ch);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(NewsUtf8, FilesConvertToTheirCodePageTwins) {
  const struct {
    const char* what;
    std::string in;
    bool converted;
    std::string out;
    std::size_t replaced, line, column;
  } cases[] = {
      {"byte order mark", "\xEF\xBB\xBFTin t\u1EE9c\n", true, CodePage(U"Tin t\u1EE9c\n"), 0, 0, 0},
      {"no byte order mark", "Th\u1EDDi ti\u1EBFt h\u00F4m nay", true,
       CodePage(U"Th\u1EDDi ti\u1EBFt h\u00F4m nay"), 0, 0, 0},
      {"decomposed", "Tho\u031B\u0300i tie\u0302\u0301t", true, CodePage(U"Th\u1EDDi ti\u1EBFt"), 0,
       0, 0},
      {"CR LF kept", "D\u00F2ng m\u1ED9t\r\nD\u00F2ng hai\r\n\x1A", true,
       CodePage(U"D\u00F2ng m\u1ED9t\r\nD\u00F2ng hai\r\n\x1A"), 0, 0, 0},
      {"LF kept", "\u0110i\nv\u1EC1\n", true, CodePage(U"\u0110i\nv\u1EC1\n"), 0, 0, 0},
      {"a sign the code page lacks", "Gi\u00E1\n5 \u20AC v\u00E0 a@b", true,
       CodePage(U"Gi\u00E1\n5 ? v\u00E0 a?b"), 2, 2, 3},
      {"a mark pile no letter has", "\u00E1 b\u0301\u0302c", true, CodePage(U"\u00E1 ?c"), 1, 1, 3},
      {"malformed after a byte order mark",
       "\xEF\xBB\xBF"
       "a\xC3"
       "b\n\xFF",
       true, "a?b\n?", 2, 1, 2},
      {"a cut-short sequence before a blank is one fault", "\xEF\xBB\xBFT\xE1\xBB n\n", true,
       "T? n\n", 1, 1, 2},
      {"each maximal subpart is one fault",
       "\xEF\xBB\xBF"
       "a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\xED\xA0\x80",
       true, "a???b?c???", 7, 1, 2},
      {"byte order mark alone", "\xEF\xBB\xBF", true, "", 0, 0, 0},
      {"code page that is also ASCII", "@i ch` ^{|}~\r\nx", false, "@i ch` ^{|}~\r\nx", 0, 0, 0},
      {"plain ASCII", "News of the day\r\n", false, "News of the day\r\n", 0, 0, 0},
      {"code page with marked letters", "Th\xAEi ti\x97t h\xA6m nay", false,
       "Th\xAEi ti\x97t h\xA6m nay", 0, 0, 0},
      {"empty", "", false, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const text::CodePageNews n = text::NewsToCodePage(c.in);
    EXPECT_EQ(n.converted, c.converted) << c.what;
    EXPECT_EQ(n.bytes, c.out) << c.what;
    EXPECT_EQ(n.replaced, c.replaced) << c.what;
    EXPECT_EQ(n.line, c.line) << c.what;
    EXPECT_EQ(n.column, c.column) << c.what;
  }
}

TEST(NewsUtf8, ReportIsOneLineNamingFilePositionAndCount) {
  text::CodePageNews n = text::NewsToCodePage("a\n\u20AC \u20AC");
  EXPECT_EQ(text::ReplacementReport("TIN.TXT", n),
            "TIN.TXT: line 2, column 1: 2 characters the code page cannot hold are shown as ? "
            "(this is the first)");
  n = text::NewsToCodePage("x\u20AC");
  EXPECT_EQ(text::ReplacementReport("A.TXT", n),
            "A.TXT: line 1, column 2: a character the code page cannot hold is shown as ?");
  EXPECT_EQ(text::ReplacementReport("B.TXT", text::NewsToCodePage("ch\u00E0o")), "");
}

// A marked letter of the code page is a byte 0x80-0xFE. Between two plain bytes no such byte
// is well-formed UTF-8: 0x80-0xBF continue a sequence that nothing began, 0xC0, 0xC1 and
// 0xF5-0xFE never occur, and 0xC2-0xF4 begin one that the plain byte after them breaks.
TEST(NewsUtf8, AMarkedLetterBetweenPlainOnesIsNeverUtf8) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    for (const std::string& s :
         {std::string{'a', c, 'a'}, std::string{c, ' '}, std::string{'n', c}})
      EXPECT_FALSE(text::IsUtf8News(s)) << "byte " << b;
  }
}

// Lower-case marked letters (and A with acute, grave, hook: 0xBD-0xBF) are continuation bytes,
// so one of them after a plain byte spoils the whole file, whatever follows it.
TEST(NewsUtf8, ALowerCaseMarkedLetterAfterAPlainByteIsNeverUtf8) {
  for (int b = 0x80; b <= 0xBF; ++b)
    for (int next = 0; next < 256; ++next)
      EXPECT_FALSE(
          text::IsUtf8News(std::string{'t', static_cast<char>(b), static_cast<char>(next)}))
          << b << " " << next;
}

// What the rule cannot tell: an upper-case marked letter followed at once by lower-case ones
// can be well-formed UTF-8. No Vietnamese word is written so, but such bytes alone are read as
// UTF-8, and a file made only of them would be misread.
TEST(NewsUtf8, OnlyAnUpperCaseLetterBeforeLowerCaseOnesCanPassForUtf8) {
  EXPECT_TRUE(text::IsUtf8News("\xC3\xA9"));  // the code page's "Ấổ" is UTF-8's "é"
  EXPECT_FALSE(text::IsUtf8News("\xC3\xA9t \xA9"));
  EXPECT_FALSE(text::IsUtf8News("\xF4\xAE"));  // "Ườ": 0xF4 takes only 0x80-0x8F after it
}

// Every code-page file that the project ships or tests with reads as code page.
TEST(NewsUtf8, NoCodePageFileOfTheDemoOrTheTestsIsTakenForUtf8) {
  const fs::path root = KOVANE_SOURCE_DIR;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(root / "demo")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".TXT" || ext == ".CT") files.push_back(e.path());
  }
  const std::size_t demo_files = files.size();
  for (const char* dir : {"fuzz_layout", "fuzz_programme", "fuzz_glyph"})
    for (const auto& e : fs::directory_iterator(root / "fuzz/corpus" / dir))
      files.push_back(e.path());
  for (const char* name : {"decode", "decode-replace-crlf"})
    files.push_back(root / "fuzz/corpus/fuzz_conv" / name);
  ASSERT_GE(demo_files, 5u);
  for (const fs::path& f : files) {
    const std::string bytes = ReadFile(f);
    ASSERT_FALSE(bytes.empty()) << f;
    EXPECT_FALSE(text::IsUtf8News(bytes)) << f;
    EXPECT_EQ(text::NewsToCodePage(bytes).bytes, bytes) << f;
  }
}

// The demo's news files were made from their UTF-8 sources by kovane-conv --encode --crlf: the
// sources read directly give the same bytes (with the same line ends).
TEST(NewsUtf8, DemoSourcesReadAsTheirConvertedNewsFiles) {
  const fs::path demo = fs::path(KOVANE_SOURCE_DIR) / "demo";
  int sources = 0;
  for (const auto& e : fs::directory_iterator(demo / "src")) {
    const text::CodePageNews n = text::NewsToCodePage(ReadFile(e.path()));
    EXPECT_TRUE(n.converted) << e.path();
    EXPECT_EQ(n.replaced, 0u) << e.path();
    std::string crlf;
    for (char c : n.bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(crlf, ReadFile(demo / (e.path().stem().string() + ".TXT"))) << e.path();
    ++sources;
  }
  EXPECT_GE(sources, 3);
}

}  // namespace
