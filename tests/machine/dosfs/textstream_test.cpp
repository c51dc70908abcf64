// The programme text stream: carriage returns dropped, byte 26 as the end, and fgets's pieces
// and end-of-file indicator as the run loop and the browse rely on them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "machine/dosfs/textstream.h"
#include "support/files.h"

namespace {

using kovane_test::TempDir;
using kovane_test::WriteFile;

struct Read {
  std::string piece;  // what one call gave; "<null>" when it returned nullptr
  bool eof;           // the indicator right after the call
};

// Every call of TextGets(buffer, n) until one returns nullptr.
std::vector<Read> ReadAll(const std::string& bytes, int n = 80) {
  const std::string path = WriteFile(TempDir(), "p.ct", bytes);
  machine::TextStream* s = machine::OpenText(path.c_str());
  EXPECT_NE(s, nullptr);
  std::vector<Read> reads;
  std::vector<char> buffer(static_cast<size_t>(n));
  for (int i = 0; i < 1000; ++i) {
    const char* got = machine::TextGets(buffer.data(), n, s);
    reads.push_back({got ? std::string(got) : "<null>", machine::TextEof(s)});
    if (!got) break;
  }
  machine::CloseText(s);
  return reads;
}

TEST(TextStreamTest, LinesComeAsFgetsGivesThemWithTheEndOfFileIndicator) {
  const struct {
    std::string bytes;
    std::vector<Read> reads;
  } cases[] = {
      // A final line end: the last line leaves the indicator clear; the next read sets it.
      {"a\nb\n", {{"a\n", false}, {"b\n", false}, {"<null>", true}}},
      // No final line end: reading the last line meets the end at once.
      {"a\nb", {{"a\n", false}, {"b", true}, {"<null>", true}}},
      // CR LF reads as LF; a CR anywhere is dropped.
      {"a\r\nb\rc\r\n", {{"a\n", false}, {"bc\n", false}, {"<null>", true}}},
      // Byte 26 ends the file: nothing behind it is read.
      {"a\r\n\x1a"
       "b\n",
       {{"a\n", false}, {"<null>", true}}},
      {"a\x1a"
       "b\n",
       {{"a", true}, {"<null>", true}}},
      {"", {{"<null>", true}}},
      {"\n\n", {{"\n", false}, {"\n", false}, {"<null>", true}}},
  };
  for (const auto& c : cases) {
    const std::vector<Read> reads = ReadAll(c.bytes);
    ASSERT_EQ(reads.size(), c.reads.size()) << testing::PrintToString(c.bytes);
    for (size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].piece, c.reads[i].piece)
          << testing::PrintToString(c.bytes) << " read " << i;
      EXPECT_EQ(reads[i].eof, c.reads[i].eof) << testing::PrintToString(c.bytes) << " read " << i;
    }
  }
}

TEST(TextStreamTest, ALongLineComesInPiecesOfSeventyNineBytes) {
  const std::string line(100, 'x');
  const std::vector<Read> reads = ReadAll(line + "\n");
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].piece, std::string(79, 'x'));
  EXPECT_FALSE(reads[0].eof);
  EXPECT_EQ(reads[1].piece, std::string(21, 'x') + "\n");
  // A line of exactly 79 bytes fills the buffer without its line feed, which follows alone.
  const std::vector<Read> exact = ReadAll(std::string(79, 'y') + "\nz\n");
  ASSERT_EQ(exact.size(), 4u);
  EXPECT_EQ(exact[1].piece, "\n");
  EXPECT_EQ(exact[2].piece, "z\n");
}

TEST(TextStreamTest, RewindGoesBackToTheFirstLineAndClearsTheIndicator) {
  const std::string path = WriteFile(TempDir(), "p.ct",
                                     "a\x1a"
                                     "b");
  machine::TextStream* s = machine::OpenText(path.c_str());
  ASSERT_NE(s, nullptr);
  char buffer[80];
  ASSERT_NE(machine::TextGets(buffer, sizeof buffer, s), nullptr);
  EXPECT_TRUE(machine::TextEof(s));
  machine::TextRewind(s);
  EXPECT_FALSE(machine::TextEof(s));
  ASSERT_NE(machine::TextGets(buffer, sizeof buffer, s), nullptr);
  EXPECT_STREQ(buffer, "a");
  machine::CloseText(s);
}

// What the first line reads after a rewind, once the file has been read to its end and then
// dealt with as `change` does.
std::string FirstLineAfter(const std::function<void(const std::string& dir)>& change) {
  const std::string dir = TempDir();
  const std::string path = WriteFile(dir, "p.ct", "old\n");
  machine::TextStream* s = machine::OpenText(path.c_str());
  EXPECT_NE(s, nullptr);
  char buffer[80];
  while (machine::TextGets(buffer, sizeof buffer, s)) {}
  change(dir);
  machine::TextRewind(s);
  const char* got = machine::TextGets(buffer, sizeof buffer, s);
  machine::CloseText(s);
  return got ? got : "<null>";
}

TEST(TextStreamTest, RewindFollowsTheNameToAFileRenamedOverIt) {
  EXPECT_EQ(FirstLineAfter([](const std::string& dir) {
              WriteFile(dir, "new.ct", "new\n");
              ASSERT_EQ(std::rename((dir + "/new.ct").c_str(), (dir + "/p.ct").c_str()), 0);
            }),
            "new\n");
  // Gone, or replaced by something that is not a file: the open file is read again.
  EXPECT_EQ(FirstLineAfter([](const std::string& dir) { std::remove((dir + "/p.ct").c_str()); }),
            "old\n");
  EXPECT_EQ(FirstLineAfter([](const std::string& dir) {
              std::remove((dir + "/p.ct").c_str());
              ASSERT_EQ(::mkdir((dir + "/p.ct").c_str(), 0700), 0);
            }),
            "old\n");
  EXPECT_EQ(FirstLineAfter([](const std::string&) {}), "old\n");
}

TEST(TextStreamTest, OnlyRegularFilesOpen) {
  const std::string dir = TempDir();
  EXPECT_EQ(machine::OpenText(dir.c_str()), nullptr);
  EXPECT_EQ(machine::OpenText((dir + "/missing").c_str()), nullptr);
  EXPECT_EQ(machine::OpenText(""), nullptr);
  EXPECT_EQ(machine::OpenText(nullptr), nullptr);
}

}  // namespace
