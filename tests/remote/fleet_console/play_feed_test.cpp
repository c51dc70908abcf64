// The played messages of the boards, untrusted: what the feed takes, and what it refuses and
// why.
#include "remote/fleet_console/play_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace {

using remote::fleet_console::ParsePlayed;
using remote::fleet_console::PlayEntry;
using remote::fleet_console::PlayRefusal;

// A journal line as the board publishes it.
constexpr const char* kLine =
    R"({"board":"b1","seq":3,"started":1798848000,"time":"2027-01-02 10:00:05",)"
    R"("programme":"BANTIN.CT","news":"TIN.TXT","page":2,"words":"Hà Nội","clock_ms":5000,)"
    R"("shown_ms":8000,"also":[{"news":"B.TXT","page":1}]})";

// Puts value into kLine as raw JSON, with no quoting or escaping. A string must therefore bring
// its own quotes, and a value may carry further fields along: With("seq", "4,\"dropped\":25")
// gives "seq":4,"dropped":25.
std::string With(const std::string& field, const std::string& value) {
  std::string line = kLine;
  // The quotes and colon keep the search from matching inside other text, and the first match
  // wins, so "news" is the outer one and not the one within "also". The field has to be one that
  // kLine holds, because the result of find is used as it is.
  const std::string key = "\"" + field + "\":";
  const size_t at = line.find(key);
  // The old value is taken to end at the next comma or closing brace. That holds for the fields
  // replaced in these tests, whose values in kLine contain neither; "also" could not be replaced
  // this way.
  const size_t end = line.find_first_of(",}", at + key.size());
  return line.replace(at + key.size(), end - at - key.size(), value);
}

// The entry's file comes from the "news" field and its board must agree with the topic. The line
// also carries fields such as "words" and "clock_ms", which do not keep it from being taken.
TEST(PlayFeedTest, AJournalLineBecomesAnEntryOfItsTopicsBoard) {
  PlayRefusal reason{};
  const auto entry = ParsePlayed("kovane/b1/played", kLine, &reason);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->board, "b1");
  EXPECT_EQ(entry->started, 1798848000);
  EXPECT_EQ(entry->seq, 3);
  EXPECT_EQ(entry->time, "2027-01-02 10:00:05");
  EXPECT_EQ(entry->file, "TIN.TXT");
  EXPECT_EQ(entry->shown_ms, 8000);
  // The time may come with a 'T'; a name of 255 bytes is taken; "board" may be left out.
  EXPECT_EQ(
      ParsePlayed("kovane/b1/played", With("time", R"("2027-01-02T10:00:05")"), nullptr)->time,
      "2027-01-02 10:00:05");
  // 255 bytes is the longest name taken; the next test has 256 refused as BadText.
  EXPECT_TRUE(
      ParsePlayed("kovane/b1/played", With("news", '"' + std::string(255, 'x') + '"'), nullptr));
  // The value turns the field into "board":"b1","x":0, so the message also shows that an unknown
  // field is no ground for refusal.
  EXPECT_TRUE(ParsePlayed("kovane/b1/played", With("board", R"("b1","x":0)"), nullptr));
}

// Some reasons are wider than their names. Valid JSON that is not an object, such as [1,2], is
// NotJson, and so is a string with a byte that is not UTF-8. A null counts as Missing. 3.5 is
// WrongType, while 18446744073709551615, a whole number too large for int64_t, is OutOfRange.
TEST(PlayFeedTest, BadMessagesAreRefusedByReason) {
  struct Case {
    const char* topic;
    std::string payload;
    PlayRefusal reason;
  };
  const Case cases[] = {
      {"kovane/b1/status", kLine, PlayRefusal::Topic},
      {"kovane//played", kLine, PlayRefusal::Topic},
      {"kovane/a+b/played", kLine, PlayRefusal::Topic},
      {"kovane/all/played", kLine, PlayRefusal::Topic},
      {"kovane/b1/x/played", kLine, PlayRefusal::Topic},
      {"kovane/b1/played", std::string(70000, ' '), PlayRefusal::TooBig},
      {"kovane/b1/played", "not json", PlayRefusal::NotJson},
      {"kovane/b1/played", "[1,2]", PlayRefusal::NotJson},
      {"kovane/b1/played", "\"text\"", PlayRefusal::NotJson},
      {"kovane/b1/played", "{\"news\":\"\xff\"}", PlayRefusal::NotJson},
      {"kovane/b1/played", With("board", R"("b2")"), PlayRefusal::OtherBoard},
      {"kovane/b1/played", With("board", "7"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("seq", "null"), PlayRefusal::Missing},
      {"kovane/b1/played", With("seq", R"("3")"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("seq", "3.5"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("seq", "0"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("seq", "18446744073709551615"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("started", "-5"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("started", "true"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("shown_ms", "-1"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("shown_ms", "604800001"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("shown_ms", "[]"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("time", R"("2027-01-02")"), PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("time", R"("2027-01-02 10:00:05'; DROP")"),
       PlayRefusal::OutOfRange},
      {"kovane/b1/played", With("time", "1798848005"), PlayRefusal::WrongType},
      {"kovane/b1/played", With("news", '"' + std::string(256, 'x') + '"'), PlayRefusal::BadText},
      {"kovane/b1/played", With("news", R"("A\nB")"), PlayRefusal::BadText},
      {"kovane/b1/played", With("news", R"("A\u0000B")"), PlayRefusal::BadText},
      {"kovane/b1/played", With("news", "{}"), PlayRefusal::WrongType},
      {"kovane/b1/played", R"({"seq":1,"started":1,"shown_ms":1,"time":"2027-01-02 10:00:05"})",
       PlayRefusal::Missing},
  };
  for (const Case& c : cases) {
    // No row expects Count, so a refusal that forgets to set the reason fails the comparison
    // below.
    PlayRefusal reason = PlayRefusal::Count;
    EXPECT_FALSE(ParsePlayed(c.topic, c.payload, &reason)) << c.topic << " " << c.payload;
    // One payload is 70000 bytes long, so this message shows only its beginning.
    EXPECT_EQ(reason, c.reason) << c.topic << " " << c.payload.substr(0, 120);
  }
}

// Three messages are taken: kLine twice and the one with seq 4. The store counts two of them and
// drops the repeat. Of the four refused, "{" is NotJson, and seq 0, seq -1 and dropped -3 make the
// three OutOfRange.
TEST(PlayFeedTest, TheFeedCountsRefusalsAndHandsTheRestToTheStore) {
  std::string error;
  auto store = remote::fleet_console::PlayStore::Open(kovane_test::TempDir() + "/p.db", &error);
  ASSERT_TRUE(store) << error;
  remote::fleet_console::PlayFeed feed(*store);
  EXPECT_TRUE(feed.Take("kovane/b1/played", kLine));
  EXPECT_TRUE(feed.Take("kovane/b1/played", kLine));  // a redelivery: the store drops it
  EXPECT_FALSE(feed.Take("kovane/b1/played", "{"));
  EXPECT_FALSE(feed.Take("kovane/b1/played", With("seq", "0")));
  EXPECT_FALSE(feed.Take("kovane/b1/played", With("seq", "-1")));
  // A board that left pages out says so on the next entry it sends.
  EXPECT_TRUE(feed.Take("kovane/b1/played", With("seq", "4,\"dropped\":25")));
  // A bad "dropped" refuses the whole message: seq 5 is not counted and the boards' total stays at
  // 25.
  EXPECT_FALSE(feed.Take("kovane/b1/played", With("seq", "5,\"dropped\":-3")));
  // Take only hands entries to the store's queue, so the counters are read after Flush has seen
  // them written.
  ASSERT_TRUE(store->Flush(std::chrono::seconds(10)));
  EXPECT_EQ(store->Counters().counted, 2u);
  EXPECT_EQ(feed.DroppedByBoards(), 25u);
  EXPECT_EQ(store->Counters().duplicates, 1u);
  const auto refused = feed.Refused();
  EXPECT_EQ(refused[static_cast<size_t>(PlayRefusal::NotJson)], 1u);
  EXPECT_EQ(refused[static_cast<size_t>(PlayRefusal::OutOfRange)], 3u);
  const std::string metrics =
      remote::fleet_console::PlayMetrics(store->Counters(), refused, feed.DroppedByBoards());
  // The newlines around a line pin both the name and the whole value, so "total 2" cannot match
  // "total 20". Counters that are still zero must be printed too, as the lost and other_board
  // lines show.
  for (const char* line :
       {"\nkovane_fleet_played_total 2\n", "\nkovane_fleet_played_duplicates_total 1\n",
        "\nkovane_fleet_played_dropped_by_boards_total 25\n",
        "\nkovane_fleet_played_lost_total 0\n",
        "\nkovane_fleet_played_refused_total{reason=\"out_of_range\"} 3\n",
        "\nkovane_fleet_played_refused_total{reason=\"not_json\"} 1\n",
        "\nkovane_fleet_played_refused_total{reason=\"other_board\"} 0\n",
        "# TYPE kovane_fleet_played_total counter\n"})
    EXPECT_NE(metrics.find(line), std::string::npos) << line << " in\n" << metrics;
}

}  // namespace
