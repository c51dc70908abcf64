// The proof-of-play reports over a real store: each `by`, the filters, the span's checks, and
// CSV a spreadsheet reads as text.
#include "remote/fleet_console/reports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "remote/web/csv_field.h"
#include "support/files.h"

namespace {

using namespace remote::fleet_console;

// Groups "north: n*" and "hall: n1 s1".
ReportGroups Groups() {
  // n1 is in both groups and s2 in neither. of_board never names "all", although known and names
  // do, so the report has to count every board under it without being told.
  ReportGroups g;
  g.known = [](const std::string& name) {
    return name == "all" || name == "north" || name == "hall";
  };
  g.names = [] { return std::vector<std::string>{"all", "north", "hall"}; };
  g.of_board = [](const std::string& board) {
    std::vector<std::string> of;
    if (board.starts_with("n")) of.push_back("north");
    if (board == "n1" || board == "s1") of.push_back("hall");
    return of;
  };
  return g;
}

// Each test gets a fresh fixture and so a store of its own with the same six entries. Their times
// add up to 32000 ms, the figure expected for "all".
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = PlayStore::Open(kovane_test::TempDir() + "/plays.db", &error);
    ASSERT_TRUE(store_) << error;
    const PlayEntry entries[] = {
        {"n1", 1, 1, "2027-01-01 23:59:59", "A.TXT", 1000},
        {"n1", 1, 2, "2027-01-02 08:00:00", "A.TXT", 1000},
        {"n1", 1, 3, "2027-01-02 08:10:00", "B.TXT", 2000},
        {"n2", 1, 1, "2027-01-02 09:00:00", "A.TXT", 4000},
        {"s1", 1, 1, "2027-01-03 10:00:00", "B.TXT", 8000},
        {"s2", 1, 1, "2027-01-03 10:20:00", "C.TXT", 16000},
    };
    for (const PlayEntry& e : entries) store_->Add(e);
    // The reports read the database, so the queued entries have to be written before a test
    // starts.
    ASSERT_TRUE(store_->Flush(std::chrono::seconds(10)));
  }

  // The report of a query string's values ("by=day&from=..."), as "key pages shown;" each row.
  std::string Report(const std::string& query) {
    // The values are split but not percent-decoded. Decoding is left to ParseReportRequest, which
    // is how A%2ETXT comes to match A.TXT and %zz to be refused.
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < query.size()) {
      // After the last pair find gives npos; min turns that into the end of the string, so the
      // pair is cut correctly and start then ends the loop.
      const size_t end = std::min(query.find('&', start), query.size());
      const std::string pair = query.substr(start, end - start);
      const size_t eq = pair.find('=');
      values[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      start = end + 1;
    }
    ReportRefusal refusal;
    // The fixed date stands for today. A query without "to" ends its span there, so the expected
    // rows do not depend on when the test runs.
    const auto request = ParseReportRequest(values, "2027-01-03", &refusal);
    if (!request) return "refused " + refusal.code;
    // A request can be well formed and still be refused here. Both steps give the same "refused
    // CODE" text, so the tables do not show which of them refused.
    const auto rows = RunReport(*store_, *request, Groups(), &refusal);
    if (!rows) return "refused " + refusal.code;
    std::string text;
    for (const ReportRow& r : *rows)
      text += r.key + " " + std::to_string(r.pages) + " " + std::to_string(r.shown_ms) + ";";
    return text;
  }

  std::unique_ptr<PlayStore> store_;
};

// Groups may overlap: north is n1 and n2, 4000 + 4000 = 8000, and hall is n1 and s1, 4000 + 8000 =
// 12000, so n1 counts in both. A group without plays still has its row, "north 0 0", while a
// board, file or day without plays has none.
TEST_F(ReportsTest, EachKindOfReportSumsTheSpansPages) {
  struct Case {
    const char* query;
    const char* rows;
  };
  const Case cases[] = {
      {"by=board", "n1 3 4000;n2 1 4000;s1 1 8000;s2 1 16000;"},
      {"", "n1 3 4000;n2 1 4000;s1 1 8000;s2 1 16000;"},  // by board, the last week
      {"by=file", "A.TXT 3 6000;B.TXT 2 10000;C.TXT 1 16000;"},
      {"by=day", "2027-01-01 1 1000;2027-01-02 3 7000;2027-01-03 2 24000;"},
      {"by=hour&from=2027-01-02&to=2027-01-02", "2027-01-02 08:00 2 3000;2027-01-02 09:00 1 4000;"},
      // Every group, the implicit "all" first; a board counts in each of its groups.
      {"by=group", "all 6 32000;north 4 8000;hall 4 12000;"},
      {"by=group&group=hall", "hall 4 12000;"},
      {"by=group&from=2027-01-03", "all 2 24000;north 0 0;hall 1 8000;"},
      // Filters: a group's boards, a board, a file, and the span's both ends.
      {"by=file&group=north", "A.TXT 3 6000;B.TXT 1 2000;"},
      {"by=board&group=all", "n1 3 4000;n2 1 4000;s1 1 8000;s2 1 16000;"},
      {"by=day&board=n1", "2027-01-01 1 1000;2027-01-02 2 3000;"},
      {"by=board&file=B.TXT", "n1 1 2000;s1 1 8000;"},
      {"by=board&from=2027-01-02&to=2027-01-02", "n1 2 3000;n2 1 4000;"},
      {"by=board&from=2026-12-01&to=2026-12-31", ""},
      {"by=board&board=zz", ""},
      {"by=day&file=A%2ETXT", "2027-01-01 1 1000;2027-01-02 2 5000;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.query), c.rows) << c.query;
}

// A date must be written in full and exist: 2027-1-02 lacks a digit and 2027-02-30 is no day. An
// unknown field such as colour is refused, not ignored, and an unknown group has its own code.
TEST_F(ReportsTest, ReportsThatCannotBeMadeAreRefusedWithTheirCode) {
  struct Case {
    const char* query;
    const char* code;
  };
  const Case cases[] = {
      {"by=week", "refused bad_request"},
      {"by=board&format=xls", "refused bad_request"},
      {"from=2027-02-30", "refused bad_request"},
      {"from=2027-1-02", "refused bad_request"},
      {"to=yesterday", "refused bad_request"},
      {"from=2027-01-03&to=2027-01-02", "refused bad_request"},
      {"from=2025-01-01&to=2027-01-01", "refused span_too_long"},
      {"board=a/b", "refused bad_request"},
      {"file=%zz", "refused bad_request"},
      {"file=%00", "refused bad_request"},
      {"colour=red", "refused bad_request"},
      {"group=south", "refused no_such_group"},
      {"by=group&group=south", "refused no_such_group"},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.query), c.code) << c.query;
  // A year with its leap day is the longest span.
  EXPECT_EQ(Report("from=2028-01-01&to=2028-12-31"), "");
}

// Two separate steps are checked. A field that starts with =, +, -, @, a tab or a carriage return
// gets an apostrophe in front, while "a=b" is left alone. Quotes are added only for a comma, a
// quote or a line break, so "+1" gets the apostrophe alone and the HYPERLINK field gets both, the
// apostrophe inside the quotes.
TEST(ReportCsvTest, FieldsAreQuotedAsRfc4180AndFormulasStayText) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"TIN.TXT", "TIN.TXT"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
      {"", ""},
      {"Tin tức", "Tin tức"},
  };
  for (const Case& c : cases) EXPECT_EQ(remote::web::CsvField(c.text), c.field) << c.text;
  // The kind of report names the first column, lines end in CRLF, and the key goes through the
  // same quoting as any field, so "=1" comes out as '=1.
  EXPECT_EQ(ReportCsv(ReportBy::File, {{"A,B.TXT", 2, 3000}, {"=1", 1, 5}}),
            "file,pages,shown_ms\r\n\"A,B.TXT\",2,3000\r\n'=1,1,5\r\n");
  // The JSON names its key field after the kind of report too, and keeps the figures as numbers.
  EXPECT_EQ(ReportJson(ReportBy::Day, {{"2027-01-02", 2, 3000}}).dump(),
            R"([{"day":"2027-01-02","pages":2,"shown_ms":3000}])");
  // Only the kind and the span are set, and they are all the file name shows.
  ReportRequest request;
  request.by = ReportBy::Hour;
  request.from = "2027-01-01";
  request.to = "2027-01-07";
  EXPECT_EQ(ReportFileName(request), "plays-hour-2027-01-01-2027-01-07.csv");
}

}  // namespace
