// The board table: the states a board's online topic gives it, what its messages leave of it,
// which fields of its record are shown and how, and the order of health.
#include "remote/fleet_console/board_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using remote::fleet_console::BoardJson;
using remote::fleet_console::BoardState;
using remote::fleet_console::BoardTable;
using remote::fleet_console::Health;
using remote::fleet_console::WallClock;
using Change = BoardTable::Change;

// A table on a clock the test moves.
struct Table {
  // This is 2027-01-15T08:00:00Z, the base of the times expected below; a change here changes
  // those strings too.
  WallClock::time_point now = WallClock::from_time_t(1'800'000'000);
  // The clock reads now through this, so a Table must stay where it was made: a copy's table would
  // still read the first one's now.
  BoardTable table{[this] { return now; }};
};

TEST(BoardTable, TheOnlineWordGivesTheStateAndItsSince) {
  const struct {
    const char* word;
    BoardState state;
  } cases[] = {{"1", BoardState::Online},
               {"0", BoardState::Stopped},
               {"offline", BoardState::Vanished},
               {"maybe", BoardState::Unknown}};
  for (const auto& c : cases) {
    // A new table for each row, so each word meets a board not yet known. Even "maybe" makes one,
    // in the state Unknown.
    Table t;
    EXPECT_EQ(t.table.Online("b1", c.word, false), Change::Changed);
    const auto board = t.table.Find("b1");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->state, c.state) << c.word;
    EXPECT_EQ(board->since, t.now);
    EXPECT_EQ(board->last_seen, t.now);
  }
}

// The last argument marks a message as retained: the broker hands over a stored one, which may be
// old. Its content counts, so the state and mode are taken from it, but since and last_seen stay
// null.
TEST(BoardTable, ARetainedMessageSaysNothingOfWhenTheBoardSpoke) {
  Table t;
  t.table.Online("b1", "offline", true);
  t.table.Status("b1", R"({"mode":"running"})", true);
  const auto board = t.table.Find("b1");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->state, BoardState::Vanished);
  const nlohmann::json record = BoardJson(*board, Health::Offline, {});
  EXPECT_TRUE(record["since"].is_null());
  EXPECT_TRUE(record["last_seen"].is_null());
  EXPECT_EQ(record["mode"], "running");
  // Ninety seconds after 08:00:00 is the 08:01:30 expected below: the first live message gives
  // since the time of its arrival, not the start of the table's clock.
  t.now += std::chrono::seconds(90);
  t.table.Online("b1", "1", false);
  EXPECT_EQ(BoardJson(*t.table.Find("b1"), Health::Ok, {})["since"], "2027-01-15T08:01:30Z");
}

TEST(BoardTable, ABoardSendingNonsenseIsKeptAsDataOrRefused) {
  Table t;
  EXPECT_EQ(t.table.Status("b1", "not json", false), Change::None);
  EXPECT_EQ(t.table.Status("b1", "[1,2]", false), Change::None);
  EXPECT_EQ(t.table.Status("b1", std::string(BoardTable::kMostStatusBytes + 1, ' '), false),
            Change::None);
  // Refused messages must leave no entry, or stray data on a topic would fill the list with
  // boards.
  EXPECT_FALSE(t.table.Find("b1")) << "nothing refused makes a board";
  const std::string long_news(5000, 'x');
  ASSERT_EQ(t.table.Status("b1",
                           nlohmann::json{{"mode", {{"nested", 1}}},
                                          {"news", long_news},
                                          {"programme", "<script>alert(1)</script>"},
                                          {"page", 3}}
                               .dump(),
                           false),
            Change::Changed);
  // The record is const, and on a const json [] must not meet a missing key. So the checks for
  // null below need BoardJson to write the key with null, not leave it out, as for version, which
  // was not sent.
  const nlohmann::json record = BoardJson(*t.table.Find("b1"), Health::Ok, {"g"});
  EXPECT_TRUE(record["mode"].is_null()) << "only plain values are shown";
  // The news of 5000 bytes is cut to 1024 rather than refused, and the rest of the status still
  // counts.
  EXPECT_EQ(record["news"].get<std::string>().size(), 1024u);
  EXPECT_EQ(record["programme"], "<script>alert(1)</script>") << "kept as data: the page escapes";
  EXPECT_EQ(record["page"], 3);
  EXPECT_TRUE(record["version"].is_null());
  EXPECT_EQ(record["groups"], nlohmann::json({"g"}));
  EXPECT_TRUE(record["screen_at"].is_null());
}

TEST(BoardTable, ABoardWhoseTopicsAreAllClearedIsGone) {
  Table t;
  t.table.Online("b1", "1", true);
  t.table.Status("b1", R"({"mode":"menu"})", true);
  // An empty payload clears a topic. The board stays while its status is still held, so this is
  // Changed; clearing the status, the last thing left, gives Gone, and clearing it once more gives
  // None.
  EXPECT_EQ(t.table.Online("b1", "", true), Change::Changed);
  EXPECT_EQ(t.table.Status("b1", "", true), Change::Gone);
  EXPECT_FALSE(t.table.Find("b1"));
  EXPECT_EQ(t.table.Status("b1", "", true), Change::None);
}

TEST(BoardTable, OfflineThenProblemThenIdleThenTheRestEachByIdAreListedFirst) {
  Table t;
  // Sends a live status built as text. The extra part must begin with its own comma, as it goes
  // between the page number and the closing brace.
  const auto page = [&](const std::string& id, int n, const std::string& extra = "") {
    t.table.Status(
        id, R"({"mode":"running","news":"A.TXT","page":)" + std::to_string(n) + extra + "}", false);
  };
  // The boards are made in the order of their ids, so neither that order nor the order of arrival
  // can pass for the order of health.
  for (const char* id : {"a-ok", "b-idle", "c-problem", "d-vanished", "e-stopped", "f-ok"}) {
    t.table.Online(id, "1", false);
    page(id, 1);
  }
  t.table.Online("d-vanished", "offline", false);
  t.table.Online("e-stopped", "0", false);
  page("c-problem", 2, R"(,"problem":"no_programme")");
  // One second past the limit. Boards whose page is not renewed after this have shown page 1 for
  // too long: b-idle, but also d-vanished and e-stopped, which must still count as Offline.
  t.now += BoardTable::kIdleAfter + std::chrono::seconds(1);
  // Every board but b-idle shows a new page; the last ones' page came just now.
  for (const char* id : {"a-ok", "c-problem", "f-ok"})
    page(id, 3, id == std::string("c-problem") ? R"(,"problem":"no_programme")" : "");
  std::vector<std::string> order;
  std::vector<Health> healths;
  for (const auto& board : t.table.Listed()) {
    order.push_back(board.id);
    healths.push_back(t.table.HealthOf(board));
  }
  // Stopped and vanished boards share Health::Offline and are sorted among themselves by id, as
  // the two Ok boards are at the end.
  EXPECT_EQ(order, (std::vector<std::string>{"d-vanished", "e-stopped", "c-problem", "b-idle",
                                             "a-ok", "f-ok"}));
  EXPECT_EQ(healths, (std::vector<Health>{Health::Offline, Health::Offline, Health::Problem,
                                          Health::Idle, Health::Ok, Health::Ok}));
}

TEST(BoardTable, ThumbnailsAreCappedAndTellWhenTheyCame) {
  Table t;
  // One byte over the limit is refused outright, not cut as long news is.
  EXPECT_EQ(t.table.Screen("b1", std::string(BoardTable::kMostScreenBytes + 1, 'x'), false),
            Change::None);
  EXPECT_EQ(t.table.Screen("b1", "PNG", false), Change::Changed);
  const auto board = t.table.Find("b1");
  ASSERT_TRUE(board && board->screen);
  EXPECT_EQ(*board->screen, "PNG");
  // The three bytes are kept as given, with no check that they are an image. The time is that of
  // the live message, and it is shown even with the health given as Offline.
  EXPECT_EQ(BoardJson(*board, Health::Offline, {})["screen_at"], "2027-01-15T08:00:00Z");
}

}  // namespace
