// The run loop under a schedule and an alert: what shows at which page end, and that the
// programme comes back where it left off.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "system/display/run.h"
#include "system/schedule/board_schedule.h"
#include "system/state/state.h"
#include "machine/dosfs/textstream.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support.h"
#include "support/local_time.h"

namespace {

using kovane_test::PageReader;
using sys::g;
using Pages = std::vector<std::vector<std::string>>;

constexpr uint16_t kEsc = 0x011B;

// The opens of one file of a folder, as the kernel reports them, from the moment of Watch on.
// Its closes are watched too: the kernel folds an event into the same one unread before it.
class OpenCounter {
 public:
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Watch(const std::string& dir, const std::string& name) {
    name_ = name;
    fd_ = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd_, 0);
    ASSERT_GE(::inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE), 0);
  }
  int Opens() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return opens_;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) && event->len > 0 && name_ == event->name) ++opens_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_ = -1;
  std::string name_;
  int opens_ = 0;
};

// The test host that counts its wall clock's reads: each look at the schedule reads it once.
class WallCountingHost : public kovane_test::TestHost {
 public:
  int64_t WallMs() override {
    ++wall_reads;
    return TestHost::WallMs();
  }
  int wall_reads = 0;
};

class ScheduleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::SetHost(&host);
    kovane_test::ResetSystem(4);
    dir = kovane_test::TempDir();
    alert = dir + "/alert.txt";
  }
  void TearDown() override {
    if (g.bsNews) std::fclose(g.bsNews);
    if (g.bsProg) machine::CloseText(g.bsProg);
    sys::ForgetScheduleAndAlert();
    sys::SetRunObserver(nullptr);
    sys::SetRunRepeats(false);
    machine::SetHost(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    return kovane_test::WriteFile(dir, name, text);
  }
  // A programme of one news file with this text.
  std::string Programme(const std::string& name, const std::string& text) {
    return Write(name, Write(name + ".txt", text) + "\n");
  }
  void Open(const std::string& programme) {
    g.bsProg = machine::OpenText(programme.c_str());
    ASSERT_NE(g.bsProg, nullptr);
  }
  void Schedule(const std::string& rules, const std::string& command_line) {
    std::string error;
    ASSERT_TRUE(sys::UseSchedule(Write("schedule.txt", rules), command_line, &error)) << error;
  }
  // The wall clock reads this now (the reference runs have moved the machine clock on).
  void StartAt(int64_t wall_ms) { host.epoch_ms = wall_ms - host.now_ms; }
  // Writes the alert by renaming a new file over it, as editors and sync tools do.
  void PutAlert(const std::string& text) {
    kovane_test::WriteFile(dir, "alert.new", text);
    std::filesystem::rename(dir + "/alert.new", alert);
  }

  kovane_test::TestHost host;
  std::string dir, alert;
};

const std::string kAlertOne = "CANH BAO MOT\r\n\x1a";
const std::string kAlertTwo = "CANH BAO HAI\r\n\x1a";

TEST_F(ScheduleRunTest, AlertTakesTheScreenLoopsAndGivesItBackWhereTheProgrammeWas) {
  const std::string text = kovane_test::NewsText(3000, 5);
  const Pages programme = kovane_test::RunText(text);
  ASSERT_GT(programme.size(), 4u);
  Open(Programme("a.ct", text));
  sys::UseAlert(alert);
  PageReader reader;
  std::vector<std::string> board_names;
  reader.on_page = [&](int page) {
    board_names.push_back(g.cNews);
    if (page == 2) PutAlert(kAlertOne);
    if (page == 4) std::filesystem::remove(alert);
  };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), programme.size() + 2);
  EXPECT_EQ(reader.pages[0], programme[0]);
  EXPECT_EQ(reader.pages[1], programme[1]);
  EXPECT_EQ(reader.pages[2][0], "CANH BAO MOT");
  EXPECT_EQ(reader.pages[3], reader.pages[2]) << "the alert loops";
  EXPECT_EQ(board_names[2], "KHAN CAP");
  EXPECT_EQ(board_names[3], "KHAN CAP");
  EXPECT_NE(board_names[4], "KHAN CAP");
  // The page after the one that was showing when the alert came, and the rest in order.
  EXPECT_EQ(Pages(reader.pages.begin() + 4, reader.pages.end()),
            Pages(programme.begin() + 2, programme.end()));
}

TEST_F(ScheduleRunTest, AlertReplacedWhileShownIsReadAfreshAtItsNextLoop) {
  const std::string text = kovane_test::NewsText(3000, 6);
  const Pages programme = kovane_test::RunText(text);
  Open(Programme("a.ct", text));
  sys::UseAlert(alert);
  PageReader reader;
  reader.on_page = [&](int page) {
    if (page == 1) PutAlert(kAlertOne);
    if (page == 2) PutAlert(kAlertTwo);
    if (page == 3) {
      FILE* f = std::fopen(alert.c_str(), "w");  // emptied, not removed: the alert ends too
      std::fclose(f);
    }
  };
  sys::StartRun();
  ASSERT_GE(reader.pages.size(), 4u);
  EXPECT_EQ(reader.pages[1][0], "CANH BAO MOT");
  EXPECT_EQ(reader.pages[2][0], "CANH BAO HAI");
  EXPECT_EQ(reader.pages[3], programme[1]);
}

TEST_F(ScheduleRunTest, StopDuringTheAlertAndResumeShowsTheAlertThenTheProgrammeWhereItWas) {
  const std::string text = kovane_test::NewsText(3000, 7);
  const Pages programme = kovane_test::RunText(text);
  Open(Programme("a.ct", text));
  sys::UseAlert(alert);
  PageReader reader;
  reader.on_page = [&](int page) {
    if (page == 1) PutAlert(kAlertOne);
    if (page == 2) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 2u);
  EXPECT_EQ(g.fCmd, 1);
  reader.on_page = [&](int page) {
    if (page == 3) std::filesystem::remove(alert);
  };
  sys::StartRun();
  ASSERT_GE(reader.pages.size(), 4u);
  EXPECT_EQ(reader.pages[2][0], "CANH BAO MOT");
  EXPECT_EQ(reader.pages[3], programme[1]);
}

// Page time 3.5 s: the pages of a start shortly before a window opens.
TEST_F(ScheduleRunTest, ScheduleSwitchesAtThePageEndAfterTheWindowOpensAndStartsAtTheFirstEntry) {
  const std::string day = kovane_test::NewsText(6000, 8), night = kovane_test::NewsText(6000, 9);
  const Pages day_pages = kovane_test::RunText(day), night_pages = kovane_test::RunText(night);
  const std::string day_ct = Programme("day.ct", day);
  Programme("night.ct", night);
  // A window that crosses midnight, started on the Friday, and a week's end between.
  Schedule("Fri 23:59-00:01 " + dir + "/night.ct\n", day_ct);
  Open(day_ct);
  StartAt(kovane_test::LocalEpochMs(2027, 1, 1, 23, 58, 55));  // a Friday, the year's first day
  sys::SetRunRepeats(true);
  PageReader reader;
  std::vector<int64_t> shown_at;
  std::vector<bool> strip_clear;  // nothing drawn after the programme's name on the board
  reader.on_page = [&](int) {
    shown_at.push_back(host.WallMs());
    const int end = 50 + static_cast<int>(std::strlen(g.cProg)) * 16;
    bool clear = true;
    for (int y = 2; y < 18; ++y)
      for (int x = end; x < 290; ++x) clear = clear && machine::machine.fb.pixels[y][x] == 0;
    strip_clear.push_back(clear);
  };
  reader.StopAt(kovane_test::LocalEpochMs(2027, 1, 2, 0, 1, 30));
  sys::StartRun();
  const int64_t opens = kovane_test::LocalEpochMs(2027, 1, 1, 23, 59, 0),
                closes = kovane_test::LocalEpochMs(2027, 1, 2, 0, 1, 0);
  ASSERT_EQ(shown_at.size(), reader.pages.size());
  ASSERT_GT(shown_at.size(), 20u);
  size_t i = 0;
  for (; i < shown_at.size() && shown_at[i] < opens; ++i)
    EXPECT_EQ(reader.pages[i], day_pages[i % day_pages.size()]) << i;
  // The page up when the window opened ends it: the next is the night's first.
  for (size_t k = 0; i < shown_at.size() && shown_at[i] < closes; ++i, ++k)
    EXPECT_EQ(reader.pages[i], night_pages[k % night_pages.size()]) << i;
  // One page every 36 ticks of 100 ms, none lost or doubled over the switches.
  EXPECT_EQ(i, (closes - kovane_test::LocalEpochMs(2027, 1, 1, 23, 58, 55) + 3599) / 3600);
  EXPECT_EQ(shown_at[i] - shown_at[i - 1], 3600);
  ASSERT_LT(i, reader.pages.size());
  EXPECT_EQ(reader.pages[i], day_pages[0]) << "coming back starts at the first entry";
  EXPECT_STREQ(g.cProg, "day.ct");
  EXPECT_TRUE(strip_clear[i]) << "the longer name of the night is cleared away";
}

TEST_F(ScheduleRunTest, BlankWindowShowsNoPageAndAnswersTheStop) {
  const std::string text = kovane_test::NewsText(3000, 10);
  const Pages pages = kovane_test::RunText(text);
  const std::string a = Programme("a.ct", text);
  Schedule("Sat,CN 00:00-00:02 -\n", a);
  Open(a);
  StartAt(kovane_test::LocalEpochMs(2027, 1, 2, 0, 0, 0));  // a Saturday: blank at once
  host.keys_at = {{host.now_ms + 90000, kEsc}};             // the operator's stop, in the blank
  PageReader reader;
  sys::StartRun();
  EXPECT_TRUE(reader.pages.empty());
  EXPECT_EQ(g.fCmd, 1);
  EXPECT_TRUE(sys::RunStoppedByOperator());
  EXPECT_EQ(sys::ScheduleInForceText(), "line 1: - (screen blank)");
  // The screen is black: every pixel's colour shows hardware black.
  const auto& fb = machine::machine.fb;
  EXPECT_EQ(fb.palette.colors[fb.pixels[200][300]], 0);
  // Resumed after the window: the programme from its first entry.
  reader.StopAt(kovane_test::LocalEpochMs(2027, 1, 2, 0, 3, 0));
  host.keys_at.clear();
  sys::StartRun();
  ASSERT_FALSE(reader.pages.empty());
  EXPECT_EQ(reader.pages[0], pages[0]);
  EXPECT_GE(host.WallMs(), kovane_test::LocalEpochMs(2027, 1, 2, 0, 2, 0));
}

TEST_F(ScheduleRunTest, ScheduleFileChangedDuringTheRunIsTakenAndABadOneKeepsTheRules) {
  const std::string day = kovane_test::NewsText(3000, 11), night = kovane_test::NewsText(3000, 12);
  const Pages day_pages = kovane_test::RunText(day), night_pages = kovane_test::RunText(night);
  const std::string day_ct = Programme("day.ct", day), night_ct = Programme("night.ct", night);
  Schedule("Mon 08:00-09:00 " + night_ct + "\n", day_ct);
  Open(day_ct);
  StartAt(kovane_test::LocalEpochMs(2027, 1, 5, 10, 0,
                                    0));  // a Tuesday: no rule, the command line's programme
  PageReader reader;
  reader.on_page = [&](int page) {
    // Rewritten in place, each version of another size.
    if (page == 2) Write("schedule.txt", "Tue 25:00-26:00 x\n");
    if (page == 4) Write("schedule.txt", "* 00:00-24:00 " + night_ct + "\n");
    if (page == 6) machine::machine.kbd.queue.Offer(kEsc);
  };
  testing::internal::CaptureStderr();
  sys::StartRun();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(reader.pages.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.pages[i], day_pages[i]) << "the board never stops";
  EXPECT_NE(said.find("schedule.txt:1: "), std::string::npos) << said;
  EXPECT_EQ(reader.pages[4], night_pages[0]);
  EXPECT_EQ(reader.pages[5], night_pages[1]);
  EXPECT_EQ(sys::ScheduleInForceText(), "line 1: " + night_ct);
}

// An unattended board whose schedule is bad at its start runs the command line's programme
// with no rule in force, and takes the rules once the file is mended.
TEST_F(ScheduleRunTest, ScheduleBadAtTheStartOfAnUnattendedBoardHoldsNoRuleUntilItIsMended) {
  const std::string day = kovane_test::NewsText(3000, 13), night = kovane_test::NewsText(3000, 14);
  const Pages day_pages = kovane_test::RunText(day), night_pages = kovane_test::RunText(night);
  const std::string day_ct = Programme("day.ct", day), night_ct = Programme("night.ct", night);
  const std::string file = Write("schedule.txt", "Funday 08:00-09:00 " + night_ct + "\n");
  std::string error;
  EXPECT_FALSE(sys::UseSchedule(file, day_ct, &error));
  EXPECT_FALSE(sys::ScheduleOn()) << "refused: the board does not start";
  EXPECT_EQ(error.rfind(file + ":1: ", 0), 0u) << error;
  EXPECT_FALSE(sys::UseSchedule(file, day_ct, &error, sys::BadScheduleAtStart::RunWithNoRule));
  ASSERT_TRUE(sys::ScheduleOn());
  EXPECT_EQ(sys::ScheduleRefusal(), error);
  Open(day_ct);
  StartAt(kovane_test::LocalEpochMs(2027, 1, 5, 10, 0, 0));
  PageReader reader;
  reader.on_page = [&](int page) {
    if (page == 3) Write("schedule.txt", "* 00:00-24:00 " + night_ct + "\n");
    if (page == 5) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.pages[i], day_pages[i]);
  EXPECT_EQ(reader.pages[3], night_pages[0]);
  EXPECT_EQ(sys::ScheduleInForceText(), "line 1: " + night_ct);
  EXPECT_EQ(sys::ScheduleRefusal(), "") << "mended: no longer a problem";
}

// The command line's programme is missing when the board starts and written during the blank:
// the blank's next try opens it, and the run goes on with that open file.
TEST_F(ScheduleRunTest, ProgrammeThatAppearsDuringABlankIsOpenedOnceAndShown) {
  const std::string text = kovane_test::NewsText(3000, 15);
  const Pages pages = kovane_test::RunText(text);
  const std::string late = dir + "/late.ct";
  Schedule("Mon 08:00-09:00 -\n", late);
  StartAt(kovane_test::LocalEpochMs(2027, 1, 5, 10, 0, 0));  // a Tuesday: no rule in force
  OpenCounter counter;
  const int64_t written_at = host.now_ms + 3000;
  host.on_wait = [&](int64_t) {
    if (host.now_ms < written_at || std::filesystem::exists(late)) return;
    Programme("late.ct", text);
    counter.Watch(dir, "late.ct");
  };
  PageReader reader;
  reader.on_page = [&](int page) {
    if (page == 2) machine::machine.kbd.queue.Offer(kEsc);
  };
  sys::StartRun();
  ASSERT_EQ(reader.pages.size(), 2u);
  EXPECT_EQ(reader.pages[0], pages[0]);
  EXPECT_EQ(reader.pages[1], pages[1]);
  EXPECT_EQ(counter.Opens(), 1);
}

// A board left to repeat its programme looks at the schedule at the run's start and once at
// each end of the programme (a programme whose entries do not open draws no page, so the
// wall clock is read for nothing else; two passes that show nothing end the run).
TEST_F(ScheduleRunTest, RepeatingRunLooksAtTheScheduleOnceAtEachEndOfItsProgramme) {
  WallCountingHost counting;
  machine::SetHost(&counting);
  const std::string programme = Write("none.ct", dir + "/missing.txt\n");
  Schedule("Mon 08:00-09:00 -\n", programme);
  Open(programme);
  counting.epoch_ms = kovane_test::LocalEpochMs(2027, 1, 5, 10, 0, 0);
  sys::SetRunRepeats(true);
  testing::internal::CaptureStderr();
  sys::StartRun();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(counting.wall_reads, 3);
}

}  // namespace
