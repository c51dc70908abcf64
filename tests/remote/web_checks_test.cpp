// What the console answers beyond its files: a schedule checked by the board's reader without
// a byte written, the names a preview's control board shows, and the journal filtered by day
// and file, paged through to its last entry and exported whole.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"
#include "web_console_client.h"

namespace {

using kovane_test::Answer;
using kovane_test::Console;
using kovane_test::Send;
using remote::web::ConsoleConfig;

// A body that is no JSON becomes a discarded value and does not throw, so the checks on it fail
// with the body in their message.
nlohmann::json Json(const Answer& answer) {
  return nlohmann::json::parse(answer.body, nullptr, false);
}

// An operator's headers on console.
std::vector<std::string> Operator(Console& console) {
  // Each call logs in anew, so a test calls it once and reuses the lines. They hold all that a
  // guarded POST asks for: Origin, cookie and token.
  const auto [cookie, token] = console.LogIn("op", "operator-pw");
  return {console.Origin(), cookie, token};
}

TEST(WebChecks, AScheduleIsCheckedByTheBoardsReaderAndNothingIsWritten) {
  ASSERT_GE(sodium_init(), 0);
  std::string schedule_file;
  // The path is copied out while the console is being configured, because the test must read the
  // same file before and after the checks.
  Console console(true, [&](ConsoleConfig& config) { schedule_file = config.schedule_file; });
  ASSERT_NE(console.Port(), 0);
  const std::vector<std::string> op = Operator(console);
  const std::string before = kovane_test::ReadFile(schedule_file);

  const Answer good = Send(console.Port(), "POST", "/api/schedule/check", op,
                           "# the hall\nT7,CN 22:00-06:00 -\nMon-Fri 07:30-11:00 KINHTE.TXT\n"
                           "default NOPE.CT\n");
  ASSERT_EQ(good.status, 200) << good.body;
  const nlohmann::json parsed = Json(good);
  ASSERT_EQ(parsed["rules"].size(), 2u) << good.body;
  const nlohmann::json& night = parsed["rules"][0];
  EXPECT_EQ(night["line"], 2);
  // Days are numbered from Sunday as 0 and come back in rising order, although the rule names
  // Saturday first.
  EXPECT_EQ(night["days"], nlohmann::json({0, 6}));  // Sunday and Saturday
  // Times are minutes since midnight: 22:00 is 1320 and 06:00 is 360.
  EXPECT_EQ(night["start"], 22 * 60);
  EXPECT_EQ(night["end"], 6 * 60);  // not after the start: it crosses midnight
  EXPECT_EQ(night["window"], "22:00-06:00");
  // The "-" in place of a programme means a blank board: the flag is set and the programme key is
  // left out altogether, not sent empty.
  EXPECT_EQ(night["blank"], true);
  EXPECT_FALSE(night.contains("programme"));
  const nlohmann::json& day = parsed["rules"][1];
  EXPECT_EQ(day["days"], nlohmann::json({1, 2, 3, 4, 5}));
  EXPECT_EQ(day["start"], 7 * 60 + 30);
  EXPECT_EQ(day["programme"], "KINHTE.TXT");
  EXPECT_EQ(day["blank"], false);
  EXPECT_EQ(parsed["default"]["line"], 4);
  EXPECT_EQ(parsed["default"]["programme"], "NOPE.CT");
  // A programme the board would not find is said as a save would say it.
  ASSERT_EQ(parsed["warnings"].size(), 1u) << good.body;
  EXPECT_EQ(parsed["warnings"][0]["name"], "NOPE.CT");

  // An empty schedule is valid: no rules, and a default that is null.
  const Answer none = Send(console.Port(), "POST", "/api/schedule/check", op, "");
  ASSERT_EQ(none.status, 200) << none.body;
  EXPECT_TRUE(Json(none)["rules"].empty());
  EXPECT_TRUE(Json(none)["default"].is_null());

  // Each text has one fault, and line is where it stands, counted from 1. A window may end before
  // it starts, but one that ends at its own start is refused. A second default is reported at its
  // own line, not at the first one's. The euro sign makes a name that cannot be encoded, which has
  // a code of its own.
  const struct {
    const char* text;
    const char* code;
    int line;
  } refused[] = {
      {"default DEMO.CT\nFunday 12:00-13:00 DEMO.CT\n", "bad_rule", 2},
      {"Mon 25:00-26:00 DEMO.CT\n", "bad_rule", 1},
      {"Mon 08:00-08:00 DEMO.CT\n", "bad_rule", 1},
      {"default A.CT\ndefault B.CT\n", "bad_rule", 2},
      {"Mon 08:00-09:00 GIÁ€.CT\n", "cannot_encode", 1},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    const Answer answer = Send(console.Port(), "POST", "/api/schedule/check", op, r.text);
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_EQ(Json(answer).value("error", ""), r.code) << answer.body;
    EXPECT_EQ(Json(answer).value("line", 0), r.line) << answer.body;
    // A reason in words is asked for only with bad_rule, whose code alone does not say what is
    // wrong with the line.
    if (std::string(r.code) == "bad_rule") {
      EXPECT_FALSE(Json(answer).value("reason", "").empty());
    }
  }
  EXPECT_EQ(kovane_test::ReadFile(schedule_file), before) << "a check writes nothing";
}

TEST(WebChecks, APreviewNamesTheNewsFileAndTheBoardsProgramme) {
  ASSERT_GE(sodium_init(), 0);
  // The renderer writes to seen while the console is handling a request, so both sides take the
  // mutex. Both variables are declared before the console and so are destroyed after it; the
  // renderer holds references to them.
  std::mutex mutex;
  std::vector<remote::web::PreviewNames> seen;
  Console console(true, [&](ConsoleConfig& config) {
    config.preview = [&](const std::string&, const remote::web::PreviewNames& names,
                         remote::web::PreviewPages* pages, std::string*) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(names);
      pages->count = 1;
      pages->pngs = {"PAGE"};
      return true;
    };
  });
  ASSERT_NE(console.Port(), 0);
  const std::vector<std::string> op = Operator(console);
  // A null news marks a name that must be refused. It differs from the empty news of the alert
  // row, which is drawn and names no file.
  const struct {
    const char* query;
    int status;
    const char* news;  // what the control board names
    bool alert;
  } cases[] = {
      {"?name=KINHTE.TXT", 200, "KINHTE.TXT", false},
      {"?name=ban-tin_2", 200, "ban-tin_2", false},
      {"", 200, "TIN-MOI.TXT", false},  // nothing named yet
      {"?alert=1", 200, "", true},
      {"?name=..", 400, nullptr, false},
      {"?name=a%2Fb.TXT", 400, nullptr, false},
      {"?name=.hidden", 400, nullptr, false},
      {"?name=DEMO.CT", 400, nullptr, false},  // a programme is not previewed as news
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // The count before the request is the measure for both outcomes: unchanged after a refusal,
    // exactly one more after a drawing.
    const size_t before = seen.size();
    const Answer answer =
        Send(console.Port(), "POST", std::string("/api/preview") + c.query, op, "Tin");
    EXPECT_EQ(answer.status, c.status) << answer.body;
    std::lock_guard<std::mutex> lock(mutex);
    if (!c.news) {
      EXPECT_EQ(seen.size(), before) << "a refused name renders nothing";
      continue;
    }
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().news, c.news);
    EXPECT_EQ(seen.back().alert, c.alert);
    // The board has published no status: no programme of its own to name.
    EXPECT_EQ(seen.back().programme, "XEM-TRUOC.CT");
  }
}

// A journal of 1,200 entries a day on three days (the pages of two news files by turns), with
// a line that is no JSON among them.
std::string JournalOfThreeDays() {
  // Entry i of a day falls i seconds after midnight, so the last one, 1199, is at 00:19:59. Odd
  // entries are THOITIET.TXT and even ones KINHTE.TXT, 600 of each a day. The filter tests' totals
  // and newest times follow from these numbers. The quotes and accents in words are there for the
  // CSV's escaping.
  std::string text;
  for (int day = 1; day <= 3; ++day) {
    for (int i = 0; i < 1200; ++i) {
      char time[32];
      std::snprintf(time, sizeof time, "2026-03-%02d %02d:%02d:%02d", day, i / 3600, i / 60 % 60,
                    i % 60);
      text += nlohmann::json{{"time", time},
                             {"programme", "/srv/board/DEMO.CT"},
                             {"news", i % 2 ? "THOITIET.TXT" : "KINHTE.TXT"},
                             {"page", i + 1},
                             {"shown_ms", 3600},
                             {"words", "Tin \"số\" " + std::to_string(i)}}
                  .dump() +
              "\n";
    }
    // This line must be passed over without ending the reading or entering a total: the whole
    // journal still counts 3600.
    text += "not an entry\n";
  }
  return text;
}

TEST(WebChecks, TheJournalIsFilteredByDayAndFilePagedToItsEndAndExportedWhole) {
  ASSERT_GE(sodium_init(), 0);
  Console console(true, [](ConsoleConfig& config) {
    // The folder is all that comes before the last slash of the configured path, so the file is
    // written where the console's journal belongs.
    const std::string folder = config.journal_file.substr(0, config.journal_file.rfind('/'));
    kovane_test::WriteFile(folder, "journal.jsonl", JournalOfThreeDays());
  });
  ASSERT_NE(console.Port(), 0);
  const std::vector<std::string> op = Operator(console);

  // The second day, page after page of 1,000: every entry once, newest first.
  std::vector<std::string> times;
  // The pages hold 1000, 200 and then 0 entries, and the empty one at offset 2000 ends the loop.
  // It still reports the total of 1200, since total counts the filter's matches and not the page.
  for (size_t offset = 0;; offset += 1000) {
    const Answer answer = Send(
        console.Port(), "GET",
        "/api/journal?from=2026-03-02&to=2026-03-02&limit=1000&offset=" + std::to_string(offset),
        op);
    ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 200);
    const nlohmann::json page = Json(answer);
    EXPECT_EQ(page["total"], 1200);
    EXPECT_EQ(page["offset"], offset);
    if (page["entries"].empty()) break;
    for (const nlohmann::json& e : page["entries"]) times.push_back(e["time"]);
    // Ends the test if the console ignored the offset and kept sending full pages.
    ASSERT_LT(offset, 5000u);
  }
  ASSERT_EQ(times.size(), 1200u);
  EXPECT_EQ(times.front(), "2026-03-02 00:19:59");
  EXPECT_EQ(times.back(), "2026-03-02 00:00:00");
  // Walked backwards the times must rise, so they fall from first to last. Comparing them as
  // strings is enough because each part of the time has a fixed width.
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));

  // Either end of the range may be left out, and both days named are included. Three days of one
  // file give 3 * 600 = 1800, found here by part of its name in lower case. KINHTE.TXT has only
  // even entries, so its newest is number 1198, at 00:19:58.
  const struct {
    const char* query;
    size_t total;
    const char* newest;  // the first entry's time
  } filters[] = {
      {"from=2026-03-02", 2400, "2026-03-03 00:19:59"},
      {"to=2026-03-01", 1200, "2026-03-01 00:19:59"},
      {"from=2026-03-01&to=2026-03-03&file=thoitiet", 1800, "2026-03-03 00:19:59"},
      {"from=2026-03-03&file=KINHTE.TXT", 600, "2026-03-03 00:19:58"},
      {"from=2026-03-04", 0, nullptr},
      {"file=NOPE", 0, nullptr},
      {"offset=0", 3600, "2026-03-03 00:19:59"},
  };
  for (const auto& f : filters) {
    SCOPED_TRACE(f.query);
    const Answer answer = Send(console.Port(), "GET", std::string("/api/journal?") + f.query, op);
    ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 200);
    const nlohmann::json page = Json(answer);
    EXPECT_EQ(page["total"], f.total);
    EXPECT_EQ(page["entries"].size(), std::min<size_t>(f.total, 50));  // the default page
    // Without a match there is no first entry to look at; a const array may not be indexed past
    // its end.
    if (f.newest) { EXPECT_EQ(page["entries"][0]["time"], f.newest); }
  }

  // 0 and 1001 lie just outside the accepted limits, the paging above having used 1000. A date
  // needs its zeros, and a broken percent escape is refused, not searched for as text.
  for (const char* bad : {"from=2026-3-2", "to=yesterday", "offset=-1", "limit=0", "limit=1001",
                          "offset=x", "file=%zz"}) {
    SCOPED_TRACE(bad);
    const Answer answer = Send(console.Port(), "GET", std::string("/api/journal?") + bad, op);
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_EQ(Json(answer).value("error", ""), "bad_request") << answer.body;
  }
  // The plain form keeps its answer: the newest 1,000, oldest first.
  const nlohmann::json plain = Json(Send(console.Port(), "GET", "/api/journal", op));
  // Without any parameter the answer is a bare array with no total, and the newest entry is at the
  // back, the reverse of the filtered form.
  ASSERT_TRUE(plain.is_array());
  EXPECT_EQ(plain.size(), 1000u);
  EXPECT_EQ(plain.back()["time"], "2026-03-03 00:19:59");

  // The CSV holds every entry of the filter, not one page of it.
  const Answer csv =
      Send(console.Port(), "GET", "/api/journal.csv?from=2026-03-02&to=2026-03-03&file=kinhte", op);
  ASSERT_EQ(csv.status, 200);
  EXPECT_NE(csv.head.find("Content-Type: text/csv; charset=utf-8"), std::string::npos) << csv.head;
  // The file is named after the first day of the range.
  EXPECT_NE(csv.head.find("filename=\"journal-2026-03-02.csv\""), std::string::npos) << csv.head;
  // The first three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
  // the encoding. The search at position 0 demands that nothing comes before it.
  const std::string header = "\xEF\xBB\xBFtime,programme,news,page,shown_s,words\r\n";
  ASSERT_EQ(csv.body.rfind(header, 0), 0u) << csv.body.substr(0, 80);
  size_t lines = 0;
  for (size_t at = 0; (at = csv.body.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // One header line and 600 entries for each of the two days. That is more than the 1000 a page
  // may hold, so an export cut to a page would fail.
  EXPECT_EQ(lines, 1 + 1200u);
  // Entry 1198 in full: the programme loses its folders, 3600 ms becomes 3.6 seconds, and quotes
  // inside the words are doubled.
  EXPECT_NE(csv.body.find("\r\n\"2026-03-03 00:19:58\",\"DEMO.CT\",\"KINHTE.TXT\",\"1199\",\"3.6\","
                          "\"Tin \"\"số\"\" 1198\"\r\n"),
            std::string::npos)
      << csv.body.substr(header.size(), 200);
  EXPECT_EQ(csv.body.find("THOITIET"), std::string::npos);
}

// A news line that a spreadsheet would take for a formula is exported as text.
TEST(WebChecks, TheJournalsExportKeepsFormulaLikeWordsAsText) {
  // Both entries leave out shown_ms, so the export also has to cope with a missing value.
  Console console(true, [](ConsoleConfig& config) {
    const std::string folder = config.journal_file.substr(0, config.journal_file.rfind('/'));
    kovane_test::WriteFile(folder, "journal.jsonl",
                           "{\"time\":\"2026-03-01 08:00:00\",\"programme\":\"DEMO.CT\",\"news\":"
                           "\"=CMD.TXT\",\"page\":1,\"words\":\"=HYPERLINK(\\\"x\\\")\"}\n"
                           "{\"time\":\"2026-03-01 08:00:06\",\"programme\":\"DEMO.CT\",\"news\":"
                           "\"A.TXT\",\"page\":2,\"words\":\"- Tin 2\"}\n");
  });
  ASSERT_NE(console.Port(), 0);
  const Answer csv =
      Send(console.Port(), "GET", "/api/journal.csv?from=2026-03-01", Operator(console));
  ASSERT_EQ(csv.status, 200) << csv.body;
  // An apostrophe goes in front of the equals sign in the file's name as well as in the words. The
  // empty field between them is the missing time shown.
  EXPECT_NE(csv.body.find("\"'=CMD.TXT\",\"1\",\"\",\"'=HYPERLINK(\"\"x\"\")\"\r\n"),
            std::string::npos)
      << csv.body;
  // A leading minus can start a formula too, so an ordinary dash at the head of a news line gets
  // the same mark.
  EXPECT_NE(csv.body.find(",\"'- Tin 2\"\r\n"), std::string::npos) << csv.body;
}

}  // namespace
