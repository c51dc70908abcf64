// The web console's parts that decide on untrusted input: names, keys, log-in limits, sessions,
// the users file, the journal, the screen's PNG, the board's files as the operator reads and
// writes them.
#include <gtest/gtest.h>
#include <sodium.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "hosts/picture/png.h"
#include "remote/web/board_files.h"
#include "remote/web/journal.h"
#include "remote/web/keys.h"
#include "remote/web/login_limit.h"
#include "remote/web/names.h"
#include "remote/web/png_encode.h"
#include "remote/web/sessions.h"
#include "remote/web/users.h"
#include "support/files.h"

namespace remote::web {
namespace {

TEST(WebNames, OnlySingleSafeComponents) {
  for (const char* good : {"KINHTE.TXT", "a", "news_1-2.txt", "A..B"})
    EXPECT_TRUE(ValidName(good)) << good;
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "a b", "tin\xc3\xa1.txt", "a:b"})
    EXPECT_FALSE(ValidName(bad)) << bad;
  EXPECT_TRUE(ValidName(std::string(64, 'A')));
  EXPECT_FALSE(ValidName(std::string(65, 'A')));
  EXPECT_FALSE(ValidName(std::string("a\0b", 3)));
}

TEST(WebNames, PercentDecodingRefusesWhatCouldCutANameShort) {
  EXPECT_EQ(PercentDecode("%2e%2E"), "..");
  EXPECT_EQ(PercentDecode("a%2Fb"), "a/b");
  for (const char* bad : {"a%00b", "%", "%4", "%zz", "a%G0"})
    EXPECT_FALSE(PercentDecode(bad)) << bad;
}

TEST(WebKeys, NamesCharactersAndText) {
  const KeysOutcome out = KeyCodes({"Esc", "c", "enter", "C", "F10"}, "T\xe1\xbb\xa9");  // "Tứ"
  ASSERT_TRUE(out.ok) << out.error;
  const std::vector<uint16_t> want = {0x011B, 0x2E63, 0x1C0D, 0x2E43, 0x4400, 0x1454, 0x00B8};
  EXPECT_EQ(out.codes, want);
  EXPECT_FALSE(KeyCodes({"Hyper"}, "").ok);
  EXPECT_FALSE(KeyCodes({"ab"}, "").ok);
  EXPECT_FALSE(KeyCodes({}, "\xe2\x82\xac").ok);  // the euro sign has no byte
  EXPECT_FALSE(KeyCodes({}, "a\nb").ok);          // a line end is the Enter key, by name
}

TEST(WebLoginLimit, SixthFailureWithinAMinuteWaitsTenSeconds) {
  LoginLimiter limiter;
  const auto t0 = LoginLimiter::Clock::time_point{} + std::chrono::hours(1);
  int retry = 0;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(limiter.Allow("10.0.0.1", t0 + std::chrono::seconds(i), &retry));
    limiter.Failed("10.0.0.1", t0 + std::chrono::seconds(i));
  }
  EXPECT_FALSE(limiter.Allow("10.0.0.1", t0 + std::chrono::seconds(5), &retry));
  EXPECT_EQ(retry, 9);
  EXPECT_TRUE(limiter.Allow("10.0.0.2", t0 + std::chrono::seconds(5), &retry));  // per address
  EXPECT_TRUE(limiter.Allow("10.0.0.1", t0 + std::chrono::seconds(14), &retry));
  EXPECT_FALSE(
      limiter.Allow("10.0.0.1", t0 + std::chrono::seconds(15), &retry));  // one try each 10 s
  EXPECT_TRUE(
      limiter.Allow("10.0.0.1", t0 + std::chrono::seconds(75), &retry));  // the minute has passed
}

TEST(WebSessions, TokensAreRandomAndExpireWhenIdle) {
  ASSERT_GE(sodium_init(), 0);
  auto now = SessionStore::Clock::time_point{} + std::chrono::hours(1);
  SessionStore store(std::chrono::seconds(1800), [&] { return now; });
  const std::string a = store.Create("op", Role::Operator);
  const std::string b = store.Create("op", Role::Operator);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  ASSERT_TRUE(store.Touch(a));
  EXPECT_NE(store.Touch(a)->csrf, a);
  now += std::chrono::seconds(1700);
  EXPECT_TRUE(store.Touch(a));  // use restarts the idle time
  now += std::chrono::seconds(1700);
  EXPECT_TRUE(store.Touch(a));
  EXPECT_FALSE(store.Touch(b));
  now += std::chrono::seconds(1801);
  EXPECT_FALSE(store.Touch(a));
  EXPECT_FALSE(store.Touch(""));
}

TEST(WebUsers, FileHoldsOnlyArgon2idHashesAndIsPrivate) {
  ASSERT_GE(sodium_init(), 0);
  const std::string hash = HashPassword("secret");
  ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(VerifyPassword(hash, "secret"));
  EXPECT_FALSE(VerifyPassword(hash, "secreT"));
  std::vector<User> users;
  std::string error;
  EXPECT_TRUE(ParseUsers("# c\nop:operator:" + hash + "\n", &users, &error)) << error;
  struct Bad {
    std::string text, error;
  };
  for (const Bad& bad :
       {Bad{"op:root:" + hash, "line 1: role"}, Bad{"op:viewer:plaintext", "line 1: the hash"},
        Bad{"../x:viewer:" + hash, "line 1: bad user"},
        Bad{"op:viewer:" + hash + "\r\r\n", "line 1: the hash"},
        Bad{"op:viewer:" + hash.substr(0, 20) + '\0' + hash.substr(20), "line 1: the hash"},
        Bad{"a:viewer:" + hash + "\na:operator:" + hash, "line 2: user 'a' given twice"}}) {
    EXPECT_FALSE(ParseUsers(bad.text, &users, &error));
    EXPECT_EQ(error.rfind(bad.error, 0), 0u) << error;
  }
  char dir[] = "/tmp/kovane-users-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/users";
  ASSERT_TRUE(SaveUsersFile(path, {User{"op", Role::Operator, hash}}, &error)) << error;
  EXPECT_TRUE(LoadUsersFile(path, &users, &error)) << error;
  chmod(path.c_str(), 0640);
  EXPECT_FALSE(LoadUsersFile(path, &users, &error));
  unlink(path.c_str());
  rmdir(dir);
}

TEST(WebJournal, AppendsRotatesAndReadsSince) {
  char dir[] = "/tmp/kovane-journal-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/play.jsonl";
  JournalWriter writer(path, 400, 2);
  for (int i = 0; i < 12; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-01-01 10:00:%02d", i);
    ASSERT_TRUE(writer.Append({time, "DEMO.CT", "TIN.TXT", i + 1,
                               "Tin  t\xb8"
                               "c\r\nm\xadi nh\x86t hom nay"}));
  }
  // Three files of at most 400 bytes hold the newest lines; the oldest are gone.
  const std::vector<std::string> all = ReadJournal(path, 2, "", 100);
  ASSERT_FALSE(all.empty());
  EXPECT_LT(all.size(), 12u);
  const nlohmann::json last = nlohmann::json::parse(all.back());
  EXPECT_EQ(last["page"], 12);
  EXPECT_EQ(last["words"], "Tin tức mới nhất hom nay");
  EXPECT_EQ(access((path + ".3").c_str(), F_OK), -1);
  const std::vector<std::string> since = ReadJournal(path, 2, "2026-01-01T10:00:09", 100);
  ASSERT_EQ(since.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(since[0])["page"], 11);
  EXPECT_EQ(ReadJournal(path, 2, "", 1).size(), 1u);
  EXPECT_TRUE(ValidJournalTime("2026-01-01 10:00:09"));
  EXPECT_FALSE(ValidJournalTime("2026-01-01 10:00"));
  EXPECT_FALSE(ValidJournalTime("2026-01-01'10:00:09"));
  std::system(("rm -rf " + std::string(dir)).c_str());
}

TEST(WebPng, ScreenComesBackPixelForPixel) {
  Picture picture;
  picture.width = 641;  // odd: the last byte of a row holds one pixel
  picture.height = 3;
  for (int i = 0; i < picture.width * picture.height; ++i)
    picture.indices.push_back(static_cast<uint8_t>(i * 7 % 16));
  for (uint32_t i = 0; i < 16; ++i) picture.rgb[i] = i * 0x111111;
  std::string png;
  ASSERT_TRUE(EncodePng(picture, &png));
  char path[] = "/tmp/kovane-png-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, png.data(), png.size()), static_cast<ssize_t>(png.size()));
  close(fd);
  int width = 0, height = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(platform::ReadIndexedPng(path, &width, &height, &indices, rgb));
  unlink(path);
  EXPECT_EQ(width, 641);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(indices, std::string(picture.indices.begin(), picture.indices.end()));
  EXPECT_EQ(rgb[5], 0x555555u);
  picture.indices.pop_back();
  EXPECT_FALSE(EncodePng(picture, &png));
}

// A file the board reads as UTF-8 (an editor's) must reach the operator as that text, not as
// its bytes taken for code-page letters: saved back, those would replace the news with garbage.
TEST(WebBoardText, FilesReadAsTheBoardReadsThem) {
  const conv::Outcome codepage = ToCodePage("Tin m\u1EDBi h\u00F4m nay\n", false);
  ASSERT_TRUE(codepage.ok);
  struct Case {
    const char* what;
    std::string file;
    std::string shown;
    size_t replaced;
  };
  const Case cases[] = {
      {"code page", codepage.output, "Tin m\u1EDBi h\u00F4m nay\n", 0},
      {"UTF-8", "Tin m\u1EDBi h\u00F4m nay\n", "Tin m\u1EDBi h\u00F4m nay\n", 0},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBFTin m\u1EDBi\n", "Tin m\u1EDBi\n", 0},
      {"UTF-8 the code page cannot hold all of", "gi\u00E1 5 \u20AC\n", "gi\u00E1 5 ?\n", 1},
      {"code page with a byte that is no letter", std::string("a\xFF", 2) + "\n", "a?\n", 1},
  };
  for (const Case& c : cases) {
    const conv::Outcome shown = BoardTextAsUtf8(c.file);
    EXPECT_TRUE(shown.ok) << c.what;
    EXPECT_EQ(shown.output, c.shown) << c.what;
    EXPECT_EQ(shown.replaced, c.replaced) << c.what;
  }
}

// A write killed between its temporary file and the rename leaves ".NAME.XXXXXX" in the board's
// folder; the next write of that name removes it, not another name's, and not one a running
// write holds.
TEST(WebBoardFiles, WriteRemovesTheTemporaryFilesOfWritesThatWereCutShort) {
  const std::string dir = kovane_test::TempDir();
  const std::string stale = kovane_test::WriteFile(dir, ".TIN.TXT.Ab12Cd", "x");
  const std::string other = kovane_test::WriteFile(dir, ".TIN2.TXT.Ab12Cd", "x");
  const std::string busy = kovane_test::WriteFile(dir, ".TIN.TXT.Busy01", "x");
  const int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const TextWrite written = WriteCodePageText(dir + "/TIN.TXT", "tin\n", false);
  ::close(held);
  EXPECT_EQ(written.result, TextWriteResult::Ok);
  EXPECT_EQ(kovane_test::ReadFile(dir + "/TIN.TXT"), "tin\n");
  EXPECT_NE(::access(stale.c_str(), F_OK), 0);
  EXPECT_EQ(::access(other.c_str(), F_OK), 0);
  EXPECT_EQ(::access(busy.c_str(), F_OK), 0);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace remote::web
