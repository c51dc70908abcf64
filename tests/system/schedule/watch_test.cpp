// The schedule file and the alert file followed during a run: changes noticed, bad files kept
// out, an alert present only while it holds something.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/schedule/alert.h"
#include "system/schedule/schedule.h"

namespace {

namespace fs = std::filesystem;

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kovane-watch-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file in place, its modification time moved on so that a rewrite within the
  // file system's time granularity is still a new version.
  void Write(const fs::path& p, const std::string& text) {
    const bool existed = fs::exists(p);
    const auto before = existed ? fs::last_write_time(p) : fs::file_time_type();
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    if (existed) fs::last_write_time(p, before + std::chrono::seconds(1));
  }

  // Replaces the file by a new one renamed over it, as editors save.
  void Replace(const fs::path& p, const std::string& text) {
    const fs::path tmp = p.string() + ".new";
    std::ofstream(tmp, std::ios::binary) << text;
    fs::rename(tmp, p);
  }

  fs::path dir_;
};

std::string ProgrammeOnMonday(const sys::Reloader& r) {
  return sys::ProgrammeAt(r.rules(), {1, 9 * 60}).programme;
}

TEST_F(Watch, ScheduleIsReadAgainOnlyWhenTheFileChanges) {
  const fs::path f = dir_ / "board.sched";
  Write(f, "Mon 08:00-10:00 A.CT\n");
  sys::Reloader r(f.string());
  std::string error;
  ASSERT_TRUE(r.Load(&error)) << error;
  EXPECT_EQ(ProgrammeOnMonday(r), "A.CT");

  std::string message;
  EXPECT_FALSE(r.Poll(&message));  // unchanged: nothing read
  EXPECT_EQ(message, "");

  Write(f, "Mon 08:00-10:00 B.CT\n");  // the same size, rewritten in place
  EXPECT_TRUE(r.Poll(&message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(ProgrammeOnMonday(r), "B.CT");

  Replace(f, "Mon 08:00-10:00 C.CT\n");
  EXPECT_TRUE(r.Poll(&message));
  EXPECT_EQ(ProgrammeOnMonday(r), "C.CT");
  EXPECT_FALSE(r.Poll(&message));
}

TEST_F(Watch, ABadOrVanishedScheduleKeepsTheRulesInForceAndSaysSoOnce) {
  const fs::path f = dir_ / "board.sched";
  Write(f, "Mon 08:00-10:00 A.CT\n");
  sys::Reloader r(f.string());
  std::string error, message;
  ASSERT_TRUE(r.Load(&error)) << error;

  Write(f, "Mon 08:00-10:00 B.CT\nMon 10:00 C.CT\n");
  EXPECT_FALSE(r.Poll(&message));
  EXPECT_EQ(message, f.string() +
                         ":2: '10:00' is no window HH:MM-HH:MM (00:00 to 24:00); "
                         "the rules in force stay");
  EXPECT_EQ(ProgrammeOnMonday(r), "A.CT");  // not half of the bad file either
  EXPECT_FALSE(r.Poll(&message));
  EXPECT_EQ(message, "");  // said once for this state of the file

  fs::remove(f);
  EXPECT_FALSE(r.Poll(&message));
  EXPECT_EQ(message, f.string() + ": the schedule file is gone; the rules in force stay");
  EXPECT_EQ(ProgrammeOnMonday(r), "A.CT");

  Replace(f, "Mon 08:00-10:00 D.CT\n");  // the mended file is taken up again
  EXPECT_TRUE(r.Poll(&message));
  EXPECT_EQ(ProgrammeOnMonday(r), "D.CT");
}

TEST_F(Watch, FirstLoadRefusesABadOrMissingFile) {
  const fs::path f = dir_ / "board.sched";
  std::string error;
  EXPECT_FALSE(sys::Reloader(f.string()).Load(&error));
  EXPECT_EQ(error, f.string() + ": No such file or directory");
  Write(f, "# week\nMon-Sun 08:00-10:00\n");
  EXPECT_FALSE(sys::Reloader(f.string()).Load(&error));
  EXPECT_EQ(error, f.string() + ":2: a programme file (or - for a blank screen) is missing");
}

TEST_F(Watch, AlertIsActiveWhileTheFileHoldsSomething) {
  const fs::path f = dir_ / "ALERT.TXT";
  sys::AlertWatch w(f.string());
  EXPECT_FALSE(w.Poll().active);  // no file

  Write(f, "");
  EXPECT_FALSE(w.Poll().active);  // empty
  Write(f, "Kh\x82n c\x85p");
  sys::AlertWatch::Look look = w.Poll();
  EXPECT_TRUE(look.active);
  EXPECT_TRUE(look.changed);
  const uint64_t shown = w.version();
  look = w.Poll();
  EXPECT_TRUE(look.active);
  EXPECT_FALSE(look.changed);
  EXPECT_EQ(w.version(), shown);

  Replace(f, "Kh\x82n c\x85p!");  // a new alert in the place of the old one
  look = w.Poll();
  EXPECT_TRUE(look.active);
  EXPECT_TRUE(look.changed);
  EXPECT_NE(w.version(), shown);

  Write(f, "");  // emptied
  EXPECT_FALSE(w.Poll().active);
  Write(f, "x");
  EXPECT_TRUE(w.Poll().active);
  fs::remove(f);  // removed
  EXPECT_FALSE(w.Poll().active);

  fs::create_directory(f);  // a directory of that name is no alert
  EXPECT_FALSE(w.Poll().active);
}

}  // namespace
