// Opening news and programme files in UTF-8: what the stream hands the run loop, the name tried
// in its UTF-8 form, and the replacement report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dosfs/news_file.h"
#include "machine/dosfs/textstream.h"

namespace {

namespace fs = std::filesystem;

class NewsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kovane-newsfile-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = (root_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string ReadAll(FILE* file) {
    std::string out;
    char buffer[64];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    return out;
  }
  fs::path root_;
};

TEST_F(NewsFile, StreamHoldsTheCodePageBytesWithTheirPositionsAndEnd) {
  // "tức" in UTF-8 with a byte order mark: the code page has 0xB8 for the letter.
  const std::string path = Put("a.txt",
                               "\xEF\xBB\xBFTin t\xE1\xBB\xA9"
                               "c\r\n\x1a");
  FILE* f = machine::OpenNewsFile(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f),
            "Tin t\xB8"
            "c\r\n\x1a");
  EXPECT_TRUE(std::feof(f));
  ASSERT_EQ(std::fseek(f, 5, SEEK_SET), 0);  // positions count in the converted text
  char c = 0;
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(static_cast<unsigned char>(c), 0xB8);
  std::fclose(f);
}

TEST_F(NewsFile, CodePageFilesAndFilesOfNothingButAMarkAreReadAsTheyStand) {
  const struct {
    std::string bytes, read;
  } cases[] = {
      {"Tin t\xB8"
       "c\r\n",
       "Tin t\xB8"
       "c\r\n"},                                       // code page: a marked letter alone
      {"plain @ ^ { } ~\r\n", "plain @ ^ { } ~\r\n"},  // ASCII: the code page's letters stay
      {"\xEF\xBB\xBF", ""},                            // a byte order mark and nothing else
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string path = Put("n.txt", c.bytes);
    FILE* f = machine::OpenNewsFile(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), c.read);
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);
  }
}

TEST_F(NewsFile, ACodePageNameThatDoesNotOpenIsTriedInItsUtf8Form) {
  Put("t\xE1\xBB\xA9"
      "c.txt",
      "x");  // the file as today's editors name it: "tức.txt"
  const std::string code_page_name = (root_ /
                                      "t\xB8"
                                      "c.txt")
                                         .string();
  FILE* f = machine::OpenNewsFile(code_page_name.c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(machine::OpenNewsFile((root_ / "missing.txt").c_str()), nullptr);
}

TEST_F(NewsFile, ReplacementIsReportedOncePerVersionOfTheFile) {
  const std::string path = Put("e.txt", "Gi\xC3\xA1 2 \xE2\x82\xAC\n");  // the euro sign
  auto open_and_tell = [&](const std::string& expected) {
    testing::internal::CaptureStderr();
    FILE* f = machine::OpenNewsFile(path.c_str());
    EXPECT_NE(f, nullptr);
    if (f) {
      EXPECT_EQ(ReadAll(f), expected);
      std::fclose(f);
    }
    return testing::internal::GetCapturedStderr();
  };
  EXPECT_NE(open_and_tell("Gi\x80 2 ?\n").find("e.txt: line 1, column 7"), std::string::npos);
  EXPECT_EQ(open_and_tell("Gi\x80 2 ?\n"), "") << "the same version again";
  Put("e.txt", "Gi\xC3\xA1 20 \xE2\x82\xAC\n");
  EXPECT_NE(open_and_tell("Gi\x80 20 ?\n"), "") << "a new version";
}

TEST_F(NewsFile, Utf8ProgrammeIsReadInTheCodePageAndFollowsEditsAtItsRewind) {
  const std::string path = Put("p.ct",
                               "\xEF\xBB\xBFt\xE1\xBB\xA9"
                               "c.txt\n");
  machine::TextStream* s = machine::OpenText(path.c_str());
  ASSERT_NE(s, nullptr);
  char line[80];
  ASSERT_NE(machine::TextGets(line, sizeof line, s), nullptr);
  EXPECT_STREQ(line,
               "t\xB8"
               "c.txt\n");
  {
    std::ofstream(path, std::ios::binary | std::ios::in) << "\xEF\xBB\xBFm";  // edited in place
  }
  machine::TextRewind(s);
  ASSERT_NE(machine::TextGets(line, sizeof line, s), nullptr);
  EXPECT_STREQ(line,
               "m\xB8"
               "c.txt\n");
  machine::CloseText(s);
}

}  // namespace
