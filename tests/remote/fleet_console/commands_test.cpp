// The book of commands: each board's answer as its reply comes, no_answer once the wait has
// passed, a late reply still counted, and replies to nothing sent ignored.
#include "remote/fleet_console/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using remote::fleet_console::Answer;
using remote::fleet_console::CommandBook;

using remote::fleet_console::WallClock;

// A book made at a fixed time of the wall clock: 2027-01-03 00:00:00 UTC, 1798934400000 ms,
// "myf33eo0" in base 36; or later by this much.
struct Book {
  explicit Book(std::chrono::milliseconds later = {})
      : wall(WallClock::time_point(std::chrono::milliseconds(1798934400000)) + later) {}
  CommandBook::Steady::time_point now{};
  WallClock::time_point wall;
  CommandBook book{[this] { return now; }, [this] { return wall; }};
};

std::vector<Answer> Answers(CommandBook& book, const std::string& id) {
  std::vector<Answer> answers;
  const auto command = book.Find(id);
  for (const auto& a : command->boards) answers.push_back(a.answer);
  return answers;
}

TEST(FleetCommands, EachBoardsAnswerComesWithItsReplyAndSilenceBecomesNoAnswer) {
  Book b;
  const std::string id = b.book.Add("next", {"b1", "b2", "b3"});
  EXPECT_EQ(id, "cmyf33eo0-1");
  EXPECT_EQ(b.book.Add("stop", {"b1"}), "cmyf33eo0-2");
  ASSERT_TRUE(b.book.Reply(id, "b1", true, ""));
  const auto refused = b.book.Reply(id, "b2", false, "the board is in a menu");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->answer.answer, Answer::Refused);
  EXPECT_EQ(refused->answer.reason, "the board is in a menu");
  EXPECT_FALSE(b.book.Reply(id, "b9", true, "")) << "b9 was not sent this command";
  EXPECT_FALSE(b.book.Reply("cmyf33eo0-99", "b1", true, ""));

  b.now += CommandBook::kWait - std::chrono::milliseconds(1);
  EXPECT_TRUE(b.book.Expire().empty());
  EXPECT_EQ(Answers(b.book, id),
            (std::vector<Answer>{Answer::Ok, Answer::Refused, Answer::Waiting}));
  b.now += std::chrono::milliseconds(1);
  const auto expired = b.book.Expire();
  ASSERT_EQ(expired.size(), 2u);  // b3 of c1, b1 of c2
  EXPECT_EQ(expired[0].command, id);
  EXPECT_EQ(expired[0].answer.board, "b3");
  EXPECT_EQ(expired[1].command, "cmyf33eo0-2");
  EXPECT_TRUE(b.book.Expire().empty()) << "each is said once";
  EXPECT_EQ(Answers(b.book, id),
            (std::vector<Answer>{Answer::Ok, Answer::Refused, Answer::NoAnswer}));

  // A board that answers late did take the command.
  ASSERT_TRUE(b.book.Reply(id, "b3", true, ""));
  EXPECT_EQ(Answers(b.book, id), (std::vector<Answer>{Answer::Ok, Answer::Refused, Answer::Ok}));
  const nlohmann::json json = remote::fleet_console::CommandJson(*b.book.Find(id));
  EXPECT_EQ(json["what"], "next");
  EXPECT_EQ(json["boards"][1]["answer"], "refused");
  EXPECT_EQ(json["boards"][0]["reason"], nullptr);
}

TEST(FleetCommands, TheBookKeepsTheLatestCommandsAndABoardsReasonCut) {
  Book b;
  std::vector<std::string> ids;
  for (size_t i = 0; i < CommandBook::kKept + 1; ++i) ids.push_back(b.book.Add("next", {"b1"}));
  EXPECT_FALSE(b.book.Find(ids[0]));
  EXPECT_TRUE(b.book.Find(ids[1]));
  const auto answer = b.book.Reply(ids[1], "b1", false, std::string(100'000, 'r'));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->answer.reason.size(), CommandBook::kMostReasonBytes);
}

// The console started again (a book made later, even a millisecond later) gives ids of its
// own: a very late reply to a command of the run before matches none of the new ones.
TEST(FleetCommands, IdsOfABookMadeLaterNeverRepeatThoseOfAnEarlierOne) {
  Book before;
  std::vector<std::string> old_ids;
  for (int i = 0; i < 3; ++i) old_ids.push_back(before.book.Add("next", {"b1"}));
  for (const std::chrono::milliseconds later :
       {std::chrono::milliseconds(1), std::chrono::milliseconds(std::chrono::hours(24 * 365))}) {
    Book after(later);
    const std::string id = after.book.Add("next", {"b1"});
    EXPECT_NE(id, old_ids[0]);
    for (const std::string& old : old_ids) {
      EXPECT_FALSE(after.book.Reply(old, "b1", true, "")) << old << " came from the run before";
      EXPECT_FALSE(after.book.Find(old));
    }
    EXPECT_EQ(after.book.Find(id)->boards[0].answer, Answer::Waiting);
  }
}

TEST(FleetCommands, OnlyAnAlertCarriesItsText) {
  using remote::fleet_console::CommandPayload;
  EXPECT_EQ(nlohmann::json::parse(CommandPayload("c1", "alert", "Bão")),
            (nlohmann::json{{"cmd", "alert"}, {"id", "c1"}, {"text", "Bão"}}));
  EXPECT_EQ(nlohmann::json::parse(CommandPayload("c2", "next", "ignored")),
            (nlohmann::json{{"cmd", "next"}, {"id", "c2"}}));
  EXPECT_TRUE(remote::fleet_console::KnownCommand("alert-off"));
  EXPECT_FALSE(remote::fleet_console::KnownCommand("picture"));
  EXPECT_FALSE(remote::fleet_console::KnownCommand("format"));
}

}  // namespace
