// The book of commands: each board's answer as its reply comes, no_answer once the wait has
// passed, a late reply still counted, and replies to nothing sent ignored.
#include "remote/fleet_console/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using remote::fleet_console::Answer;
using remote::fleet_console::CommandBook;

struct Book {
  CommandBook::Steady::time_point now{};
  CommandBook book{[this] { return now; }};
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
  EXPECT_EQ(id, "c1");
  EXPECT_EQ(b.book.Add("stop", {"b1"}), "c2");
  ASSERT_TRUE(b.book.Reply(id, "b1", true, ""));
  const auto refused = b.book.Reply(id, "b2", false, "the board is in a menu");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->answer.answer, Answer::Refused);
  EXPECT_EQ(refused->answer.reason, "the board is in a menu");
  EXPECT_FALSE(b.book.Reply(id, "b9", true, "")) << "b9 was not sent this command";
  EXPECT_FALSE(b.book.Reply("c99", "b1", true, ""));

  b.now += CommandBook::kWait - std::chrono::milliseconds(1);
  EXPECT_TRUE(b.book.Expire().empty());
  EXPECT_EQ(Answers(b.book, id),
            (std::vector<Answer>{Answer::Ok, Answer::Refused, Answer::Waiting}));
  b.now += std::chrono::milliseconds(1);
  const auto expired = b.book.Expire();
  ASSERT_EQ(expired.size(), 2u);  // b3 of c1, b1 of c2
  EXPECT_EQ(expired[0].command, "c1");
  EXPECT_EQ(expired[0].answer.board, "b3");
  EXPECT_EQ(expired[1].command, "c2");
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
  for (size_t i = 0; i < CommandBook::kKept + 1; ++i) b.book.Add("next", {"b1"});
  EXPECT_FALSE(b.book.Find("c1"));
  EXPECT_TRUE(b.book.Find("c2"));
  const auto answer = b.book.Reply("c2", "b1", false, std::string(100'000, 'r'));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->answer.reason.size(), CommandBook::kMostReasonBytes);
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
