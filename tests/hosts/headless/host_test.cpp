// The headless host: when keys become readable on the virtual clock, when pictures are taken,
// what a text dump holds, and how the script's end ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "system/state/state.h"
#include "machine/conio/console.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/snapshot.h"
#include "machine/machine.h"
#include "formats/png_file.h"

namespace {

using hosts::headless::HeadlessHost;
using hosts::headless::HeadlessOptions;
using hosts::headless::ScriptError;

// Each test starts from fresh globals and a new directory, installs a host through Use, and then
// acts as the program: it calls the dos functions and checks the host's clock or the files it
// left. NowMs is virtual time, so a script of many seconds can be checked to the exact
// millisecond.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlive a test. The dump checks compare from the first character, so text left
    // by an earlier test would break them.
    sys::g = sys::State{};
    machine::machine = machine::Machine{};
    char pattern[] = "/tmp/kovane-host-XXXXXX";
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array rather than a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The machine holds only a raw pointer to the host. It is cleared here because host_ is
    // destroyed after TearDown returns.
    machine::SetHost(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Installs a host on the virtual clock; $D in the script stands for the test's directory.
  void Use(std::string script) {
    // The search restarts from the beginning after each replacement. It ends because the
    // directory's name contains no $D itself.
    for (size_t at; (at = script.find("$D")) != std::string::npos;) script.replace(at, 2, dir_);
    ScriptError error;
    host_ = HeadlessHost::FromText(script, "test", HeadlessOptions{}, &error);
    ASSERT_TRUE(host_) << error.Message();
    machine::SetHost(host_.get());
  }
  // A missing file reads as an empty string, just like an empty one; a test uses this to show that
  // a picture has not been taken yet.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  std::unique_ptr<HeadlessHost> host_;
};

// The loop never calls a waiting function, so the polls themselves must bring the clock to the
// key. The bound of 100000 turns a stuck clock into a failure instead of a hang.
TEST_F(HostTest, AKeyComesDueForALoopThatTestsTheKeyboardWithoutEverWaiting) {
  Use("wait 1\nkey Esc\n");
  long tests = 0;
  while (dos::bioskey(1) == 0 && tests < 100000) ++tests;
  // A key is its scan code in the high byte and its character in the low one: Esc is 01 and 1B.
  EXPECT_EQ(dos::bioskey(0), 0x011B);
  EXPECT_GE(host_->NowMs(), 1000);
  EXPECT_LT(tests, 100000);
}

TEST_F(HostTest, AKeyAtFiveSecondsIsUnseenByAPollingLoopUntilFiftyTicksHavePassed) {
  Use("wait 5\nkey Space\n");
  int ticks = 0;
  while (dos::bioskey(1) == 0 && ticks < 1000) {
    dos::delay(100);
    ++ticks;
  }
  // After 49 delays the clock is at 4900 and the poll still finds nothing; the fiftieth brings it
  // to 5000, when the key is due. The exact count also shows that the single poll between delays
  // adds no time.
  EXPECT_EQ(ticks, 50);
  EXPECT_EQ(host_->NowMs(), 5000);
  EXPECT_EQ(dos::bioskey(0), 0x3920);
}

TEST_F(HostTest, WaitingForAKeyInTheFutureJumpsTheClockThere) {
  Use("wait 12.25\nkey x\n");
  EXPECT_EQ(dos::getch(), 'x');
  EXPECT_EQ(host_->NowMs(), 12250);
}

TEST_F(HostTest, AWaitThatWakesOnInputEndsAtTheKey) {
  Use("wait 0.3\nctrl down\nwait 0.2\nctrl up\n");
  dos::idle();
  // With no input due, one idle lasts 50 ms.
  EXPECT_EQ(host_->NowMs(), 50);
  EXPECT_EQ(dos::bioskey(2) & machine::kShiftCtrl, 0);
  // The true argument lets input end the wait, so it stops when Ctrl goes down at 300 and not at
  // 10000.
  machine::CurrentHost().WaitUntil(10000, true);
  EXPECT_EQ(host_->NowMs(), 300);
  EXPECT_NE(dos::bioskey(2) & machine::kShiftCtrl, 0);
  while (dos::bioskey(2) & machine::kShiftCtrl) dos::idle();
  EXPECT_EQ(host_->NowMs(), 500);
}

TEST_F(HostTest, APictureAfterAKeyShowsTheScreenOnceTheProgramHasReadTheKey) {
  Use("key a\ntext $D/after-a.txt\nwait 1\ntext $D/at-one.txt\nkey b\n");
  dos::cputs("before");
  EXPECT_EQ(dos::getch(), 'a');
  // The picture is due at the same moment as the key, yet it is not taken inside the getch that
  // returns the key. The program first gets to draw its answer, and its next wait takes the
  // picture.
  EXPECT_EQ(Read("after-a.txt"), "") << "taken before the program read its key";
  dos::cputs(" read a");
  dos::delay(2000);  // passes the second picture's time
  EXPECT_EQ(Read("after-a.txt").substr(0, 13), "before read a");
  EXPECT_EQ(Read("at-one.txt").substr(0, 13), "before read a");
  EXPECT_EQ(host_->NowMs(), 2000);
  // This key fell due at 1 s, during the delay, and stayed queued until read.
  EXPECT_EQ(dos::getch(), 'b');
}

TEST_F(HostTest, TextDumpIsTwentyFiveLinesOfUtf8WithTrailingBlanks) {
  auto& cells = machine::machine.text.cells;
  cells[0][0].ch = 0xB8;    // ứ
  cells[0][1].ch = 0x40;    // đ
  cells[0][2].ch = 0;       // shown blank
  cells[24][79].ch = 0x01;  // a control shows its code-437 shape
  const std::string dump = hosts::headless::TextScreenUtf8(machine::machine.text);
  std::istringstream in(dump);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // The third cell holds 0 and must come out as a space, so 78 blanks follow the two letters to
    // fill 80 columns.
    if (lines == 1) EXPECT_EQ(line, "ứđ" + std::string(78, ' '));
    else if (lines == 25) EXPECT_EQ(line, std::string(79, ' ') + "☺");
    else EXPECT_EQ(line, std::string(80, ' '));
  }
  EXPECT_EQ(lines, 25);
  // getline would count 25 lines even if the last had no newline, so that is checked apart.
  EXPECT_EQ(dump.back(), '\n');
}

TEST_F(HostTest, TextShotIsTheRenderedScreenAndGraphicsShotGoesThroughThePalette) {
  Use("");
  dos::cputs("A");
  ASSERT_TRUE(host_->Shot(dir_ + "/text.png"));
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(formats::ReadIndexedPng(dir_ + "/text.png", &w, &h, &indices, rgb));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(rgb[7], 0xAAAAAAu);

  machine::machine.mode = machine::DisplayMode::Graphics;
  machine::machine.fb.Put(10, 20, 3);
  ASSERT_TRUE(host_->Shot(dir_ + "/gfx.png"));
  ASSERT_TRUE(formats::ReadIndexedPng(dir_ + "/gfx.png", &w, &h, &indices, rgb));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The pixel's index is looked up in the file's own palette, so the test fixes the colour seen,
  // not how the file numbers it. Rows are 640 wide, which puts x 10, y 20 at 12810.
  const auto at = static_cast<uint8_t>(indices[20 * 640 + 10]);
  EXPECT_EQ(rgb[at], 0x00AAAAu);
}

TEST_F(HostTest, TheScriptsEndTakesTheRemainingPicturesThenExitsWithStatusThree) {
  Use("key a\nwait 30\ntext $D/late.txt\n");
  EXPECT_EXIT(
      {
        dos::getch();
        dos::cputs("last screen");
        dos::getch();
      },
      ::testing::ExitedWithCode(3), "kovane: script ended while waiting for a key");
  // The statement above ran in a child process, so only what it wrote to disk can be checked here;
  // this process's host has not moved.
  EXPECT_EQ(Read("late.txt").substr(0, 11), "last screen");
}

TEST_F(HostTest, AKeyWaitWithADeadlineEndsAtTheDeadlineOrTheKeyAndBusyPollsMoveNoTime) {
  Use("wait 12\nkey x\n");
  EXPECT_FALSE(dos::keyready_by(10000));
  EXPECT_EQ(host_->NowMs(), 10000);
  for (int i = 0; i < 100; ++i) host_->PollBusy();
  EXPECT_EQ(host_->NowMs(), 10000);
  // The wait ends at the key's time, 12000, and only reports the key: getch still finds it below.
  EXPECT_TRUE(dos::keyready_by(20000));
  EXPECT_EQ(host_->NowMs(), 12000);
  EXPECT_EQ(dos::getch(), 'x');
}

TEST_F(HostTest, OnTheVirtualClockAWaitBegunAfterTheScriptsEndEndsTheProgram) {
  ScriptError error;
  HeadlessOptions options;
  // Use installs default options, so this host is built by hand. The script ends at 2000 ms: the
  // first delay runs from 0 to 1500, the second from 1500 to 3000, and the third begins past the
  // end and exits with 3.
  options.end_after_script = true;
  host_ = HeadlessHost::FromText("key a\nwait 2\n", "test", options, &error);
  ASSERT_TRUE(host_) << error.Message();
  machine::SetHost(host_.get());
  EXPECT_EXIT(
      {
        dos::getch();
        dos::delay(1500);  // begins before the script's end at 2 s: it runs
        if (host_->NowMs() != 1500) std::exit(1);
        dos::delay(1500);  // ends past it; only the next wait begins after it
        dos::delay(100);
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), "kovane: script ended while the program runs");
}

TEST_F(HostTest, APictureThatCannotBeWrittenIsToldAndTheProgramGoesOn) {
  // The picture is due at 0 and the key at 1 s, so the wait in getch has to get past the failed
  // write to return the key.
  Use("text /nonexistent-dir/x.txt\nwait 1\nkey q\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dos::getch(), 'q');
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent-dir/x.txt"), std::string::npos) << err;
}

}  // namespace
