// Command messages as operators send them, and the replies the board gives.
#include <gtest/gtest.h>

#include <string>

#include "remote/fleet/backoff.h"
#include "remote/fleet/command.h"
#include "remote/fleet/status_change.h"

namespace {

using remote::fleet::CommandKind;

// A refused case leaves the loop before kind and text are compared, so Stop and "" in those rows
// are mere fillers.
struct Case {
  const char* payload;
  const char* error;  // "" when the command is taken
  CommandKind kind;
  const char* text;
  // The id as JSON text, the form ReplyJson takes: a string keeps its quotes ("\"a-7\""), a number
  // stays bare, and a missing id is "null".
  const char* id;
};

TEST(CommandTest, PayloadsTakenAndRefused) {
  // A refusal still reports the id when the payload parses, as with "reboot" and id 7, so the
  // sender can match the reply. Text that is no JSON object gives "null". An object as id also
  // becomes "null", yet its command is taken.
  const Case cases[] = {
      {R"({"cmd":"stop","id":1})", "", CommandKind::Stop, "", "1"},
      {R"({"cmd":"start","id":"a-7"})", "", CommandKind::Start, "", "\"a-7\""},
      {R"({"cmd":"next"})", "", CommandKind::Next, "", "null"},
      {R"({"cmd":"alert","text":"Nghỉ trưa","id":2})", "", CommandKind::Alert, "Nghỉ trưa", "2"},
      {R"({"cmd":"alert-off","id":3})", "", CommandKind::AlertOff, "", "3"},
      {R"({"cmd":"reload","id":4})", "", CommandKind::Reload, "", "4"},
      {R"({"cmd":"picture","id":"p1"})", "", CommandKind::Picture, "", "\"p1\""},
      {R"({"cmd":"alert","id":5})", "alert needs a \"text\"", CommandKind::Stop, "", "5"},
      {R"({"cmd":"alert","text":"","id":6})", "alert needs a \"text\"", CommandKind::Stop, "", "6"},
      {R"({"cmd":"alert","text":7,"id":6})", "alert needs a \"text\"", CommandKind::Stop, "", "6"},
      {R"({"cmd":"reboot","id":7})", "unknown command", CommandKind::Stop, "", "7"},
      {R"({"cmd":["stop"],"id":8})", "no \"cmd\"", CommandKind::Stop, "", "8"},
      {R"({"id":9})", "no \"cmd\"", CommandKind::Stop, "", "9"},
      {R"({"cmd":"stop","id":{"x":1}})", "", CommandKind::Stop, "", "null"},
      {R"(["stop"])", "not a JSON object", CommandKind::Stop, "", "null"},
      {R"({"cmd":"stop")", "not a JSON object", CommandKind::Stop, "", "null"},
      {"{\"cmd\":\"alert\",\"text\":\"\xff\xfe\"}", "not a JSON object", CommandKind::Stop, "",
       "null"},
  };
  for (const Case& c : cases) {
    auto m = remote::fleet::ParseCommand(c.payload);
    EXPECT_EQ(m.error, c.error) << c.payload;
    EXPECT_EQ(m.id, c.id) << c.payload;
    EXPECT_EQ(m.command.has_value(), std::string(c.error).empty()) << c.payload;
    // Without a command there is nothing to dereference below.
    if (!m.command) continue;
    EXPECT_EQ(m.command->kind, c.kind) << c.payload;
    EXPECT_EQ(m.command->text, c.text) << c.payload;
  }
}

TEST(CommandTest, AnOversizedPayloadIsRefusedUnread) {
  // Well-formed JSON of 20032 bytes with a known command and a text, so its size alone can be the
  // reason for the refusal.
  std::string payload = R"({"cmd":"alert","id":1,"text":")" + std::string(20000, 'x') + "\"}";
  auto m = remote::fleet::ParseCommand(payload);
  EXPECT_FALSE(m.command);
  EXPECT_EQ(m.error, "command too large");
}

TEST(CommandTest, RepliesCarryTheIdAndTheReason) {
  // The id goes in as it stands, without a second pair of quotes. The whole string is compared, so
  // key order counts, and an accepted command has no "reason" key.
  EXPECT_EQ(remote::fleet::ReplyJson("\"t1\"", "b1", true, ""),
            R"({"board":"b1","id":"t1","ok":true})");
  EXPECT_EQ(remote::fleet::ReplyJson("42", "b1", false, "already running"),
            R"({"board":"b1","id":42,"ok":false,"reason":"already running"})");
  EXPECT_EQ(remote::fleet::ReplyJson("null", "b1", false, "unknown command"),
            R"({"board":"b1","id":null,"ok":false,"reason":"unknown command"})");
}

TEST(StatusChangeTest, TheCountdownAloneIsNoChange) {
  remote::BoardStatus base;
  base.mode = remote::BoardMode::Running;
  base.page = 3;
  base.countdown = 900;
  // Each call changes a fresh copy of base, so every key compared below differs from base's in one
  // field at most.
  auto with = [&](auto change) {
    remote::BoardStatus status = base;
    change(status);
    return remote::fleet::StatusChangeKey(status);
  };
  EXPECT_EQ(remote::fleet::StatusChangeKey(base), with([](auto& s) { s.countdown = 100; }));
  EXPECT_NE(remote::fleet::StatusChangeKey(base), with([](auto& s) { s.page = 4; }));
  EXPECT_NE(remote::fleet::StatusChangeKey(base),
            with([](auto& s) { s.mode = remote::BoardMode::Menu; }));
  EXPECT_NE(remote::fleet::StatusChangeKey(base),
            with([](auto& s) { s.problem = "TIN.TXT: gone"; }));
}

TEST(BackoffTest, DoublesFromOneSecondToAMinuteAndStartsAgain) {
  remote::fleet::Backoff backoff;
  // Doubling 32 would give 64, which is held at 60; the second 60 shows that the wait stays there.
  int expected[] = {1, 2, 4, 8, 16, 32, 60, 60};
  // Next() also moves to the following wait, so it is called just once for each expected value.
  for (int seconds : expected) EXPECT_EQ(backoff.Next().count(), seconds);
  backoff.Reset();
  EXPECT_EQ(backoff.Next().count(), 1);
}

}  // namespace
