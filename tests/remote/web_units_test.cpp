// The web console's parts that decide on untrusted input: names, keys, log-in limits, sessions,
// the users file, the journal, the screen's PNG.
#include <gtest/gtest.h>
#include <sodium.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "formats/png_file.h"
#include "remote/web/connections.h"
#include "remote/web/gate.h"
#include "remote/web/journal.h"
#include "remote/web/keys.h"
#include "remote/web/listen_address.h"
#include "remote/web/login_limit.h"
#include "remote/web/names.h"
#include "remote/web/png_encode.h"
#include "remote/web/routes.h"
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
    ASSERT_TRUE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(i), &retry));
    limiter.Failed("10.0.0.1", "op", t0 + std::chrono::seconds(i));
  }
  EXPECT_FALSE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(5), &retry));
  EXPECT_EQ(retry, 9);
  EXPECT_TRUE(limiter.Allow("10.0.0.2", "vi", t0 + std::chrono::seconds(5), &retry));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(14), &retry));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(15),
                             &retry));  // one try each 10 s
  EXPECT_TRUE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(75),
                            &retry));  // the minute has passed
}

// Five wrong passwords for "op" from 10.0.0.1; then one try. Earlier log-ins vouch for their
// own address and name only.
TEST(WebLoginLimit, FailuresCountPerAddressAndPerNameAndALogInVouchesForItsOwnPair) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> logged_in_before;  // address, name
    std::string address, name;
    bool allowed;
  };
  const Case cases[] = {
      {"another name from the same address", {}, "10.0.0.1", "vi", false},
      {"the same name from another address", {}, "10.0.0.9", "op", false},
      {"another name from another address", {}, "10.0.0.9", "vi", true},
      {"a user who logged in from that address", {{"10.0.0.1", "vi"}}, "10.0.0.1", "vi", true},
      {"the name from an address it logged in from", {{"10.0.0.9", "op"}}, "10.0.0.9", "op", true},
      {"the name from the guessing address", {{"10.0.0.1", "op"}}, "10.0.0.1", "op", false},
      {"a log-in elsewhere does not vouch", {{"10.0.0.8", "vi"}}, "10.0.0.1", "vi", false},
  };
  const auto t0 = LoginLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (const Case& c : cases) {
    LoginLimiter limiter;
    int retry = 0;
    for (const auto& [address, name] : c.logged_in_before) limiter.Succeeded(address, name, t0);
    for (int i = 1; i <= 5; ++i) {
      const auto at = t0 + std::chrono::seconds(i);
      ASSERT_TRUE(limiter.Allow("10.0.0.1", "op", at, &retry)) << c.what;
      limiter.Failed("10.0.0.1", "op", at);
    }
    EXPECT_EQ(limiter.Allow(c.address, c.name, t0 + std::chrono::seconds(6), &retry), c.allowed)
        << c.what;
  }
}

// An account of one's own must not wipe the count of one's guesses at another.
TEST(WebLoginLimit, ALogInDoesNotClearTheGuessesItsAddressMadeAtAnotherName) {
  LoginLimiter limiter;
  const auto t0 = LoginLimiter::Clock::time_point{} + std::chrono::hours(1);
  int retry = 0;
  for (int i = 0; i < 5; ++i) limiter.Failed("10.0.0.1", "op", t0 + std::chrono::seconds(i));
  limiter.Succeeded("10.0.0.1", "guest", t0 + std::chrono::seconds(5));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", "op", t0 + std::chrono::seconds(6), &retry));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", "guest", t0 + std::chrono::seconds(6), &retry));
}

TEST(WebHost, OnlyTheConsolesOwnNamesAreAnswered) {
  ListenAddress specific, every;
  std::string error;
  ASSERT_TRUE(ParseListen("192.168.1.50:8080", &specific, &error)) << error;
  ASSERT_TRUE(ParseListen("[::]:8080", &every, &error)) << error;
  const std::vector<std::string> names = {"board1.lan"};
  struct Case {
    const char* host;
    bool specific, every;
  };
  const Case cases[] = {
      {"localhost:8080", true, true},
      {"LOCALHOST.", true, true},
      {"127.0.0.1", true, true},
      {"[::1]:8080", true, true},
      {"192.168.1.50:8080", true, true},
      {"192.168.1.51:8080", false, true},
      {"[fd00::5]:8080", false, true},
      {"Board1.LAN:8080", true, true},
      {"evil.example", false, false},
      {"board1.lan.evil.example", false, false},
      {"localhost.evil.example", false, false},
      {"", false, false},
      {"127.0.0.1.nip.io", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostAnswered(c.host, specific, names), c.specific) << c.host;
    EXPECT_EQ(HostAnswered(c.host, every, names), c.every) << c.host;
  }
}

// Eight places, three an address, one log-in slot; a place is given up after 2 s of waiting.
TEST(WebConnections, ANewcomerTakesThePlaceOfTheLongestWaitingOfTheFullestAddress) {
  ConnectionLimits limits;
  limits.total = 8;
  limits.per_address = 3;
  limits.login_slots = 1;
  ConnectionTable table(limits);
  const auto t0 = ConnectionTable::Clock::time_point{} + std::chrono::hours(1);
  std::vector<int> cut;
  static int ids[32];
  int next = 0;
  const auto open = [&](const std::string& address, std::chrono::milliseconds at) {
    const int fd = next;
    return table.Open(&ids[next++], address, fd, t0 + at, &cut);
  };
  using std::chrono::milliseconds;
  // Fds 0-2 from .2, 3-5 from .3, 6-7 from .4: every place taken.
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(open(i < 3   ? "10.0.0.2"
                   : i < 6 ? "10.0.0.3"
                           : "10.0.0.4",
                   milliseconds(i)),
              Admission::Admitted);
  EXPECT_TRUE(cut.empty());
  // Within the grace nobody gives way: the newcomer gets the log-in slot, the next is refused.
  EXPECT_EQ(open("10.0.0.9", milliseconds(1000)), Admission::LoginOnly);
  EXPECT_TRUE(table.LoginOnly(&ids[8]));
  EXPECT_EQ(open("10.0.0.9", milliseconds(1001)), Admission::Refused);
  EXPECT_EQ(cut, std::vector<int>{9});
  cut.clear();
  // Past it, the oldest of the fullest addresses (.2 and .3 hold three) makes room.
  table.Arrived(&ids[0]);  // being answered: not to be cut
  EXPECT_EQ(open("10.0.0.9", milliseconds(3000)), Admission::Admitted);
  EXPECT_EQ(cut, std::vector<int>{1});
  cut.clear();
  // A fourth from .3 takes the place of .3's own oldest.
  EXPECT_EQ(open("10.0.0.3", milliseconds(3001)), Admission::Admitted);
  EXPECT_EQ(cut, std::vector<int>{3});
}

// Event streams are never cut to make room, so they must not fill the places of the other
// connections: they have caps of their own, and a full address or console still takes the
// page's other requests.
TEST(WebConnections, EventStreamsHavePlacesOfTheirOwnAndAreNeverCut) {
  ConnectionLimits limits;
  limits.total = 4;
  limits.per_address = 2;
  limits.login_slots = 0;
  limits.streams = 3;
  limits.streams_per_address = 2;
  ConnectionTable table(limits);
  const auto t0 = ConnectionTable::Clock::time_point{} + std::chrono::hours(1);
  std::vector<int> cut;
  static int ids[16];
  int next = 0;
  const auto open = [&](const std::string& address, std::chrono::seconds at) {
    const int fd = next;
    return table.Open(&ids[next++], address, fd, t0 + at, &cut);
  };
  const auto stream = [&](int id) {
    table.Arrived(&ids[id]);
    return table.Streaming(&ids[id]);
  };
  // Streams 0 and 1 from .2, 2 from .3, each leaving the place it was opened in; a third from
  // .2 and a fourth in all find no place.
  const char* const from[] = {"10.0.0.2", "10.0.0.2", "10.0.0.3", "10.0.0.2", "10.0.0.4"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(open(from[i], std::chrono::seconds(0)), Admission::Admitted) << i;
    EXPECT_EQ(stream(i), i < 3) << i;
  }
  // .2 holds two streams and one answered request: a second request still has a place, and
  // past the cap on one address the newcomer takes the waiting one's, never a stream's.
  table.Answered(&ids[3], t0);
  EXPECT_EQ(open("10.0.0.2", std::chrono::seconds(5)), Admission::Admitted);
  EXPECT_TRUE(cut.empty());
  EXPECT_EQ(open("10.0.0.2", std::chrono::seconds(6)), Admission::Admitted);
  EXPECT_EQ(cut, std::vector<int>{3});
  cut.clear();
  // Every place of the others taken, past their deadline: the waiting ones are cut, the
  // streams stay.
  ConnectionTable::Clock::time_point when;
  const std::vector<int> overdue = table.Overdue(t0 + std::chrono::hours(1), &when);
  for (int fd : {0, 1, 2}) EXPECT_EQ(std::count(overdue.begin(), overdue.end(), fd), 0) << fd;
  EXPECT_FALSE(overdue.empty());
}

TEST(WebConnections, ARequestThatDoesNotArriveWholeInTimeIsCut) {
  ConnectionLimits limits;
  limits.request_deadline = std::chrono::seconds(10);
  ConnectionTable table(limits);
  const auto t0 = ConnectionTable::Clock::time_point{} + std::chrono::hours(1);
  int a = 0, b = 0, c = 0;
  std::vector<int> cut;
  table.Open(&a, "10.0.0.2", 10, t0, &cut);
  table.Open(&b, "10.0.0.2", 11, t0 + std::chrono::seconds(1), &cut);
  table.Open(&c, "10.0.0.3", 12, t0 + std::chrono::seconds(2), &cut);
  table.Arrived(&b);  // answered, then kept alive from second 8 on
  table.Answered(&b, t0 + std::chrono::seconds(8));
  table.Arrived(&c);  // still being answered
  ConnectionTable::Clock::time_point next;
  EXPECT_TRUE(table.Overdue(t0 + std::chrono::seconds(9), &next).empty());
  EXPECT_EQ(next, t0 + std::chrono::seconds(10));
  EXPECT_EQ(table.Overdue(t0 + std::chrono::seconds(10), &next), std::vector<int>{10});
  EXPECT_EQ(next, t0 + std::chrono::seconds(18));
  EXPECT_TRUE(table.Overdue(t0 + std::chrono::seconds(11), &next).empty());  // given once
  table.Closed(&a);
  EXPECT_EQ(table.Overdue(t0 + std::chrono::seconds(60), &next), std::vector<int>{11});
  EXPECT_EQ(next, ConnectionTable::Clock::time_point::max());
}

TEST(WebSessions, TokensAreRandomAndExpireWhenIdle) {
  ASSERT_GE(sodium_init(), 0);
  auto now = SessionStore::Clock::time_point{} + std::chrono::hours(1);
  SessionStore store(std::chrono::seconds(1800), [&] { return now; });
  const std::string a = store.Create("op", "$argon2id$a");
  const std::string b = store.Create("op", "$argon2id$a");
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

// An unknown name's log-in is verified against a hash that costs as much as a user's and that
// no password matches; it is written without running the hash.
TEST(WebUsers, TheUnknownNamesHashCostsAsAUsersAndMatchesNoPassword) {
  ASSERT_GE(sodium_init(), 0);
  const std::string unmatchable = UnmatchableHash();
  const std::string real = HashPassword("secret");
  // The same kind and cost, up to the salt.
  EXPECT_EQ(unmatchable.substr(0, unmatchable.rfind('$', unmatchable.rfind('$') - 1)),
            real.substr(0, real.rfind('$', real.rfind('$') - 1)));
  EXPECT_EQ(crypto_pwhash_str_needs_rehash(unmatchable.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE),
            0)
      << unmatchable;
  for (const char* password : {"", "secret"}) EXPECT_FALSE(VerifyPassword(unmatchable, password));
  EXPECT_NE(UnmatchableHash(), unmatchable) << "a salt of its own each time";
  std::vector<User> users;
  std::string error;
  EXPECT_TRUE(ParseUsers("op:operator:" + unmatchable + "\n", &users, &error)) << error;
}

// The process's peak of resident memory in kB, from /proc; -1 when it cannot be read.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// A console's start runs no password hash: one takes 64 MiB, which would be the program's
// peak long before anyone logs in.
TEST(WebGate, StartingTheGateRunsNoPasswordHash) {
  ASSERT_GE(sodium_init(), 0);
  const std::string users = kovane_test::TempDir() + "/users";
  std::string error;
  ASSERT_TRUE(SaveUsersFile(users, {User{"op", Role::Operator, HashPassword("secret")}}, &error));
  // The peak set back to the memory in use now (the kernel's "5" of clear_refs).
  if (!(std::ofstream("/proc/self/clear_refs") << "5") || PeakKb() < 0)
    GTEST_SKIP() << "this kernel lets no peak be set back";
  const long before = PeakKb();
  Gate gate(GateConfig{
      "127.0.0.1:0", users, {}, "", "", std::chrono::seconds(60), [](const std::string&) {}});
  ASSERT_TRUE(gate.Configure(&error)) << error;
  HttpOptions options;
  ASSERT_TRUE(gate.ServerOptions(Routes(), &options, &error)) << error;
  EXPECT_LT(PeakKb() - before, 32 * 1024) << "kB more at the peak";
}

TEST(WebJournal, AppendsRotatesAndReadsSince) {
  char dir[] = "/tmp/kovane-journal-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/play.jsonl";
  JournalWriter writer(path, 400, 2);
  for (int i = 0; i < 12; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-01-01 10:00:%02d", i);
    JournalEntry entry;
    entry.time = time;
    entry.programme = "DEMO.CT";
    entry.news = "TIN.TXT";
    entry.page = i + 1;
    entry.text =
        "Tin  t\xb8"
        "c\r\nm\xadi nh\x86t hom nay";
    ASSERT_TRUE(writer.Append(entry));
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

// On a disk that fills, an entry is written whole or not at all: the journal holds only whole
// lines, the fault names the error of the write that failed (said once for the stretch), the
// lost entries are counted, and writing resumes with their count once there is room again.
TEST(WebJournal, FullDiskLosesWholeEntriesCountsThemAndResumes) {
  char dir[] = "/tmp/kovane-journal-full-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  if (mount("tmpfs", dir, "tmpfs", 0, "size=64k") != 0) {
    rmdir(dir);
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  const std::string path = std::string(dir) + "/play.jsonl";
  const std::string filler = std::string(dir) + "/filler";
  {
    // Fill the disk, then free one page: the journal's first lines fit, then one is cut.
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
    std::fclose(f);
    struct stat st {};
    ASSERT_EQ(stat(filler.c_str(), &st), 0);
    // tmpfs gives room by pages: one page freed holds a few dozen lines.
    ASSERT_GE(st.st_size, 8192);
    ASSERT_EQ(truncate(filler.c_str(), (st.st_size / 4096 - 1) * 4096), 0);
  }
  JournalWriter writer(path, 1 << 20, 2);
  JournalEntry entry;
  entry.time = "2027-01-02 08:00:00";
  entry.programme = "DEMO.CT";
  entry.news = "TIN.TXT";
  entry.text =
      "Tin t\xb8"
      "c h\xa6m nay, m\xadi nh\x86t";
  int written = 0, lost = 0, first_faults = 0;
  std::string message;
  for (int i = 1; i <= 60; ++i) {
    entry.page = i;
    JournalFault fault;
    if (writer.Append(entry, &fault)) {
      ++written;
      continue;
    }
    ++lost;
    if (fault.first) {
      ++first_faults;
      message = fault.message;
    }
  }
  ASSERT_GT(written, 0);
  ASSERT_GT(lost, 0);
  EXPECT_EQ(first_faults, 1);
  EXPECT_EQ(message, path + ": " + std::strerror(ENOSPC));
  EXPECT_EQ(writer.Lost(), static_cast<uint64_t>(lost));
  auto lines_of = [&] {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all;
  };
  std::string all = lines_of();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), '\n') << "a line cut short was left behind";
  EXPECT_EQ(ReadJournal(path, 2, "", 1000).size(), static_cast<size_t>(written));

  ASSERT_EQ(unlink(filler.c_str()), 0);  // room again
  entry.page = 61;
  ASSERT_TRUE(writer.Append(entry));
  EXPECT_EQ(writer.Lost(), 0u);
  const std::vector<std::string> after = ReadJournal(path, 2, "", 1000);
  ASSERT_EQ(after.size(), static_cast<size_t>(written + 1));
  const nlohmann::json resumed = nlohmann::json::parse(after.back());
  EXPECT_EQ(resumed["page"], 61);
  EXPECT_EQ(resumed["lost"], lost);
  for (const std::string& line : after)
    EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
  umount(dir);
  rmdir(dir);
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
  ASSERT_TRUE(formats::ReadIndexedPng(path, &width, &height, &indices, rgb));
  unlink(path);
  EXPECT_EQ(width, 641);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(indices, std::string(picture.indices.begin(), picture.indices.end()));
  EXPECT_EQ(rgb[5], 0x555555u);
  picture.indices.pop_back();
  EXPECT_FALSE(EncodePng(picture, &png));
}

}  // namespace
}  // namespace remote::web
