// The fleet's commands on the board: the run commands press the board's own keys by its mode
// (the path the web console shares), the alert is written as the board reads it, reload reaches
// the board through its link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "remote/board_link.h"
#include "remote/commands.h"
#include "remote/fleet/board_sink.h"

namespace {

using remote::fleet::Command;
using remote::fleet::CommandKind;

constexpr uint16_t kEsc = 0x011B, kSpace = 0x3920, kLetterC = 0x2E43, kEnter = 0x1C0D;

void SetMode(remote::BoardLink& link, const std::string& mode) {
  remote::Snapshot snapshot;
  snapshot.frame = link.Latest().frame + 1;
  if (!mode.empty()) {
    snapshot.status.emplace();
    snapshot.status->mode = remote::ModeByWord(mode).value();
    snapshot.status->page = 3;
  }
  link.Publish(snapshot);
}

struct ActionCase {
  const char* mode;
  CommandKind kind;
  std::vector<uint16_t> keys;  // empty: refused
};

// Every command from every mode. A paused board takes only the Space that ends the pause: start
// is that Space alone (the next page, none skipped), stop that Space and Esc.
TEST(BoardSinkTest, RunCommandsPressTheKeysOfTheBoardsModeOrAreRefused) {
  const ActionCase cases[] = {
      {"running", CommandKind::Stop, {kEsc}},
      {"running", CommandKind::Start, {}},
      {"running", CommandKind::Next, {kSpace, kSpace}},
      {"paused", CommandKind::Stop, {kSpace, kEsc}},
      {"paused", CommandKind::Start, {kSpace}},
      {"paused", CommandKind::Next, {kSpace}},
      {"menu", CommandKind::Stop, {}},
      {"menu", CommandKind::Start, {kLetterC, kEnter}},
      {"menu", CommandKind::Next, {}},
      {"other", CommandKind::Stop, {}},  // a dialog, the title screen
      {"other", CommandKind::Start, {}},
      {"other", CommandKind::Next, {}},
      {"", CommandKind::Stop, {}},  // no status yet: the board is starting
      {"", CommandKind::Start, {}},
      {"", CommandKind::Next, {}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(static_cast<int>(c.kind)));
    remote::BoardLink link;
    remote::fleet::BoardSink sink(link, "");
    SetMode(link, c.mode);
    std::string reason;
    const bool taken = sink.Execute(Command{c.kind, ""}, &reason);
    EXPECT_EQ(link.TakeKeys(), c.keys);
    EXPECT_EQ(taken, !c.keys.empty());
    if (!taken) {
      EXPECT_EQ(reason,
                std::string("not possible while the board is ") + (*c.mode ? c.mode : "starting"));
    }
  }
}

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("kovane-sink-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    path = (dir / "alert.txt").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path dir;
  std::string path;
  remote::BoardLink link;
};

TEST_F(AlertTest, AlertIsWrittenInTheCodePageWithCrLfAndAlertOffRemovesIt) {
  remote::fleet::BoardSink sink(link, path);
  std::string reason;
  EXPECT_TRUE(sink.Execute(Command{CommandKind::Alert, "Họp lúc 9 giờ\nPhòng 2"}, &reason))
      << reason;
  // ọ ú ờ as the board's code page holds them; the line end as CR LF.
  EXPECT_EQ(Read(), "H\xa5p l\xb2\x63 9 gi\xae\r\nPh\xa2ng 2");
  EXPECT_TRUE(sink.Execute(Command{CommandKind::AlertOff, ""}, &reason)) << reason;
  EXPECT_FALSE(std::filesystem::exists(path));
  // Already off: no error.
  EXPECT_TRUE(sink.Execute(Command{CommandKind::AlertOff, ""}, &reason)) << reason;
}

TEST_F(AlertTest, TextTheCodePageCannotHoldIsRefusedAndTheAlertStandsUnchanged) {
  remote::fleet::BoardSink sink(link, path);
  std::string reason;
  ASSERT_TRUE(sink.Execute(Command{CommandKind::Alert, "Bão"}, &reason)) << reason;
  const std::string before = Read();
  EXPECT_FALSE(sink.Execute(Command{CommandKind::Alert, "ok\nmột ☃"}, &reason));
  EXPECT_NE(reason.find("line 2, column 5"), std::string::npos) << reason;
  EXPECT_EQ(Read(), before);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"alert.txt"});  // no temporary file left behind
}

TEST_F(AlertTest, WithoutAnAlertFileAlertsAreRefusedAndReloadReachesTheLink) {
  remote::fleet::BoardSink sink(link, "");
  for (const CommandKind kind : {CommandKind::Alert, CommandKind::AlertOff}) {
    std::string reason;
    EXPECT_FALSE(sink.Execute(Command{kind, "x"}, &reason));
    EXPECT_EQ(reason, "the board runs without an alert file");
  }
  EXPECT_FALSE(link.TakeReload());
  int wakes = 0;
  link.SetWakeHook([&] { ++wakes; });
  std::string reason;
  EXPECT_TRUE(sink.Execute(Command{CommandKind::Reload, ""}, &reason)) << reason;
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(link.TakeReload());
  EXPECT_FALSE(link.TakeReload());  // once per ask
}

}  // namespace
