// The played pages: the board link numbers them from 1 and keeps a bounded queue (the oldest
// dropped and counted), nothing when no fleet link asked; the record is the journal's line with
// the board, the number and the process's start beside it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "remote/board_link.h"
#include "remote/fleet/played.h"

namespace {

remote::web::JournalEntry Entry(int page) {
  remote::web::JournalEntry e;
  e.time = "2027-01-02 08:00:0" + std::to_string(page);
  e.programme = "DEMO.CT";
  e.news = "TIN.TXT";
  e.page = page;
  e.text = "Tin so mot\r\nhai";
  e.clock_ms = 1000 * page;
  e.shown_ms = 900;
  e.also = {{"KHAC.TXT", 2}};
  return e;
}

TEST(PlayedQueueTest, NothingIsKeptUntilTheFleetLinkAsks) {
  remote::BoardLink link;
  link.PushPlayed(Entry(1));
  EXPECT_FALSE(link.PlayedWanted());
  const remote::PlayedBatch batch = link.TakePlayed();
  EXPECT_TRUE(batch.pages.empty());
  EXPECT_EQ(batch.dropped, 0u);
}

TEST(PlayedQueueTest, PagesAreNumberedAndTheOldestDroppedPastTheCapacity) {
  remote::BoardLink link;
  link.WantPlayed(3);
  for (int page = 1; page <= 5; ++page) link.PushPlayed(Entry(page));
  remote::PlayedBatch batch = link.TakePlayed();
  ASSERT_EQ(batch.pages.size(), 3u);
  EXPECT_EQ(batch.dropped, 2u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(batch.pages[i].seq, i + 3);
    EXPECT_EQ(batch.pages[i].entry.page, static_cast<int>(i + 3));
  }
  link.PushPlayed(Entry(6));
  batch = link.TakePlayed();
  ASSERT_EQ(batch.pages.size(), 1u);
  EXPECT_EQ(batch.pages[0].seq, 6u) << "numbers go on after a take";
  EXPECT_EQ(batch.dropped, 0u) << "a drop counted twice";
}

TEST(PlayedRecordTest, TheJournalsFieldsWithTheBoardItsNumberAndItsStart) {
  const remote::PlayedPage page{7, Entry(3)};
  nlohmann::json journal = nlohmann::json::object();
  remote::web::JournalFields(page.entry, &journal);

  nlohmann::json record =
      nlohmann::json::parse(remote::fleet::PlayedJson(page, "hall-1", 1767000000, 0));
  EXPECT_EQ(record["board"], "hall-1");
  EXPECT_EQ(record["seq"], 7);
  EXPECT_EQ(record["started"], 1767000000);
  EXPECT_FALSE(record.contains("dropped"));
  for (const char* key : {"board", "seq", "started"}) record.erase(key);
  EXPECT_EQ(record, journal);
  EXPECT_EQ(journal["words"], "Tin so mot hai");
  EXPECT_EQ(journal["shown_ms"], 900);
  EXPECT_EQ(journal["also"][0]["news"], "KHAC.TXT");

  record = nlohmann::json::parse(remote::fleet::PlayedJson(page, "hall-1", 0, 12));
  EXPECT_FALSE(record.contains("started")) << "an unknown start is left out, not 0";
  EXPECT_EQ(record["dropped"], 12);
}

}  // namespace
