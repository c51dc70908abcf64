// The play store on a real SQLite file: counts by hour and day, duplicates dropped, counts kept
// across a restart, and files that are not the store's refused and left untouched.
#include "remote/fleet_console/play_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

using remote::fleet_console::PlayEntry;
using remote::fleet_console::PlayKey;
using remote::fleet_console::PlayQuery;
using remote::fleet_console::PlayStore;
using remote::fleet_console::PlaySum;

// A limit for Flush, so that a writer that never finishes fails the test instead of hanging it.
constexpr auto kWait = std::chrono::seconds(10);

// The braces fill PlayEntry by position. started and seq have the same type, so swapping them
// would compile and quietly change which entries are duplicates.
PlayEntry Entry(const char* board, int64_t started, int64_t seq, const char* time, const char* file,
                int64_t shown_ms) {
  return {board, started, seq, time, file, shown_ms};
}

// Flushes first, so that entries added just before are in the sums. The default span is all of
// 2027, where the entries of these tests lie, and an empty board or file means no filter.
std::vector<PlaySum> Sums(PlayStore& store, PlayKey key, const char* from = "2027-01-01",
                          const char* to = "2027-12-31", const char* board = "",
                          const char* file = "") {
  std::vector<PlaySum> out;
  std::string error;
  EXPECT_TRUE(store.Flush(kWait));
  EXPECT_TRUE(store.Sum({key, from, to, board, file, std::nullopt, true}, &out, &error)) << error;
  return out;
}

// Writes one board|key|pages|shown_ms line per sum, so a single string comparison checks the
// values, the number of rows and their order.
std::string Dump(const std::vector<PlaySum>& sums) {
  std::string text;
  for (const PlaySum& s : sums)
    text += s.board + "|" + s.key + "|" + std::to_string(s.pages) + "|" +
            std::to_string(s.shown_ms) + "\n";
  return text;
}

// Returns null when the store does not open. A function that returns a value cannot use ASSERT, so
// each caller asserts the pointer before using it.
std::unique_ptr<PlayStore> OpenStore(const std::string& path) {
  std::string error;
  auto store = PlayStore::Open(path, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

// A page counts whole in the hour of its time: the one at 09:59:50 adds all its 10000 ms to hour
// 09. Hour 10 of b1 gets 8000 + 2000 + 500 = 10500 from three pages, and its day gets 10000 more,
// 20500.
TEST(PlayStoreTest, PagesAndTimeAreSummedPerHourAndDayOfTheBoardsClock) {
  auto store = OpenStore(kovane_test::TempDir() + "/plays.db");
  ASSERT_TRUE(store);
  const PlayEntry entries[] = {
      Entry("b1", 100, 1, "2027-01-02 09:59:50", "TIN.TXT", 10000),
      Entry("b1", 100, 2, "2027-01-02 10:00:00", "TIN.TXT", 8000),
      Entry("b1", 100, 3, "2027-01-02 10:30:00", "TIN.TXT", 2000),
      Entry("b1", 100, 4, "2027-01-02 10:31:00", "THOITIET.TXT", 500),
      Entry("b1", 100, 5, "2027-01-03 00:00:01", "TIN.TXT", 1),
      Entry("b2", 200, 1, "2027-01-02 10:05:00", "TIN.TXT", 7),
  };
  for (const PlayEntry& e : entries) store->Add(e);
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Hour)),
            "b1|2027-01-02 09|1|10000\n"
            "b1|2027-01-02 10|3|10500\n"
            "b1|2027-01-03 00|1|1\n"
            "b2|2027-01-02 10|1|7\n");
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Day)),
            "b1|2027-01-02|4|20500\n"
            "b1|2027-01-03|1|1\n"
            "b2|2027-01-02|1|7\n");
  // Summed by file, the two days come together: 10000 + 8000 + 2000 + 1 = 20001 for TIN.TXT on b1.
  EXPECT_EQ(Dump(Sums(*store, PlayKey::File)),
            "b1|THOITIET.TXT|1|500\n"
            "b1|TIN.TXT|4|20001\n"
            "b2|TIN.TXT|1|7\n");
  // The span's both days are in it, and no hour beside them; filters by board and file.
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board, "2027-01-03", "2027-01-03")), "b1|b1|1|1\n");
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board, "2027-01-02", "2027-01-02")),
            "b1|b1|4|20500\nb2|b2|1|7\n");
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board, "2027-01-01", "2027-01-01")), "");
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Day, "2027-01-01", "2027-12-31", "b2")),
            "b2|2027-01-02|1|7\n");
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board, "2027-01-01", "2027-12-31", "", "THOITIET.TXT")),
            "b1|b1|1|500\n");
  EXPECT_EQ(store->Counters().counted, 6u);
}

TEST(PlayStoreTest, AnEntryTakenOnceIsNeverCountedAgain) {
  const std::string path = kovane_test::TempDir() + "/plays.db";
  auto store = OpenStore(path);
  ASSERT_TRUE(store);
  // A redelivery, an older entry of the same process, the same numbers from a process that
  // started later (counted: a new run numbers from 1 again), and another board's.
  const PlayEntry entries[] = {
      Entry("b1", 100, 1, "2027-01-02 10:00:00", "A", 1000),
      Entry("b1", 100, 2, "2027-01-02 10:00:10", "A", 1000),
      Entry("b1", 100, 2, "2027-01-02 10:00:10", "A", 1000),
      Entry("b1", 100, 1, "2027-01-02 10:00:00", "A", 1000),
      Entry("b1", 500, 1, "2027-01-02 11:00:00", "A", 1000),
      Entry("b2", 100, 1, "2027-01-02 11:00:00", "A", 1000),
  };
  for (const PlayEntry& e : entries) store->Add(e);
  // b1 has entries 1 and 2 of the run started at 100 and entry 1 of the run started at 500; the
  // two repeats between them add nothing. Each board has its own numbering, so b2's entry 1 counts
  // as well.
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board)), "b1|b1|3|3000\nb2|b2|1|1000\n");
  EXPECT_EQ(store->Counters().counted, 4u);
  EXPECT_EQ(store->Counters().duplicates, 2u);
  // After a restart of the console, the broker's queue may hand the same entries again.
  store.reset();
  // The reset above closes the first store before this one opens. Assigning alone would open the
  // new store while the old one still had the file.
  store = OpenStore(path);
  ASSERT_TRUE(store);
  for (const PlayEntry& e : entries) store->Add(e);
  store->Add(Entry("b1", 500, 2, "2027-01-02 11:00:10", "A", 1000));
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board)), "b1|b1|4|4000\nb2|b2|1|1000\n");
  // The counters belong to the open store and not to the file: this is the six repeats since the
  // restart, without the two from before. Only entry 2 of the run started at 500 was new.
  EXPECT_EQ(store->Counters().duplicates, 6u);
  // A second console on the same file counts nothing the first one took.
  auto second = OpenStore(path);
  ASSERT_TRUE(second);
  for (const PlayEntry& e : entries) second->Add(e);
  // Sums flushes only the store it is given, here the first one, so the second needs a Flush of
  // its own before its counter is read.
  EXPECT_TRUE(second->Flush(kWait));
  EXPECT_EQ(second->Counters().counted, 0u);
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board)), "b1|b1|4|4000\nb2|b2|1|1000\n");
}

// Nothing calls Flush before the first store goes out of scope, so closing it has to write the
// queue. The second store can know only what reached the file: 1000 pages of 10 ms.
TEST(PlayStoreTest, WhatWasQueuedIsWrittenWhenTheStoreCloses) {
  const std::string path = kovane_test::TempDir() + "/plays.db";
  {
    auto store = OpenStore(path);
    ASSERT_TRUE(store);
    // Every entry has its own seq, so none is dropped as a duplicate and a missing page can only
    // be one that was not written.
    for (int i = 1; i <= 1000; ++i)  // ten batches and more, not waited for
      store->Add(Entry("b1", 100, i, "2027-01-02 10:00:00", "A", 10));
  }
  auto store = OpenStore(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(Dump(Sums(*store, PlayKey::Board)), "b1|b1|1000|10000\n");
}

TEST(PlayStoreTest, TheDatabaseIsInWalModeWithItsSchemaVersion) {
  const std::string path = kovane_test::TempDir() + "/plays.db";
  // The store returned here is destroyed at the end of the statement. WAL mode is recorded in the
  // file itself, so the separate connection below still finds it.
  ASSERT_TRUE(OpenStore(path));
  sqlite3* db = nullptr;
  // Opened read-only, so that the check cannot itself set what it looks for.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Gives the first column of the first row, or an empty string if the statement fails, which no
  // check below accepts. The text is copied before finalize, which ends the life of SQLite's
  // pointer; finalizing a null statement does nothing.
  auto pragma = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
  };
  EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(PlayStore::kSchemaVersion));
  sqlite3_close(db);
}

// Builds a database with the sqlite3 library, as another program would.
void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closed before the caller reads the file, so the bytes kept for comparison are the finished
  // database.
  sqlite3_close(db);
}

TEST(PlayStoreTest, FilesThatAreNotThisStoreAreRefusedWithTheirReasonAndLeftAlone) {
  const std::string dir = kovane_test::TempDir();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the folder comes in
    // as the argument.
    std::string (*make)(const std::string& dir);
    const char* reason;
  };
  const Case cases[] = {
      {"text", [](const std::string& d) { return kovane_test::WriteFile(d, "t.db", "hello\n"); },
       "not an SQLite database"},
      {"other program's",
       [](const std::string& d) {
         // A sound database, but its application_id is left at SQLite's default of 0, so it is
         // refused as another program's.
         const std::string p = d + "/other.db";
         MakeDatabase(p, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
         return p;
       },
       "another program's database"},
      {"newer schema",
       [](const std::string& d) {
         const std::string p = d + "/newer.db";
         // The application_id is set here so that the file is refused for its version and not as
         // another program's. 99 has to stay above kSchemaVersion.
         MakeDatabase(p, "PRAGMA application_id=0x4B56504C; PRAGMA user_version=99;");
         return p;
       },
       "newer version"},
      {"damaged",
       [](const std::string& d) {
         const std::string p = d + "/damaged.db";
         // page_size has to come before the first table, since it takes effect when the database
         // is created. 2000 rows of 200 random bytes make about 400 KB, so the 40 KB reached below
         // lie well inside the file.
         MakeDatabase(p,
                      "PRAGMA page_size=1024; CREATE TABLE t(x); WITH RECURSIVE n(i) AS "
                      "(SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                      "INSERT INTO t SELECT randomblob(200) FROM n;");
         std::string bytes = kovane_test::ReadFile(p);
         // Overwrites pages 4 to 40 and spares the first three, which include the SQLite header.
         // The file still looks like a database, so it must be found damaged and not merely "not
         // an SQLite database".
         for (size_t i = 3 * 1024; i < 40 * 1024; ++i) bytes[i] = static_cast<char>(0x5a);
         return kovane_test::WriteFile(d, "damaged.db", bytes);
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    const std::string path = c.make(dir);
    // Read before Open, since even switching the file to WAL mode would alter its header.
    const std::string before = kovane_test::ReadFile(path);
    std::string error;
    EXPECT_FALSE(PlayStore::Open(path, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(kovane_test::ReadFile(path), before) << c.name << ": the file was changed";
  }
  std::string error;
  EXPECT_FALSE(PlayStore::Open(dir, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(PlayStore::Open(dir + "/no/such/folder/plays.db", &error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

}  // namespace
