// The proof-of-play reports of the fleet console: the pages the boards showed and their time,
// summed by board, group, news file, day or hour over a span of the boards' own days, as JSON
// rows or as CSV for a spreadsheet.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "remote/fleet_console/play_store.h"

namespace remote::fleet_console {

enum class ReportBy { Board, Group, File, Day, Hour };

struct ReportRequest {
  ReportBy by = ReportBy::Board;
  std::string from, to;            // "YYYY-MM-DD", both included
  std::string board, group, file;  // filters; empty: any
  bool csv = false;
};

// A report's longest span: a year, leap day included.
inline constexpr int kMaxReportDays = 366;
// The span without from and to: the last week, today included.
inline constexpr int kDefaultReportDays = 7;

// A refusal of a report, in the consoles' one scheme of errors.
struct ReportRefusal {
  int status = 400;
  std::string code;
  std::string message;  // English
  nlohmann::json values = nlohmann::json::object();
};

// The request of the query's values (percent-encoded, as the server hands them). `today` is
// the console's local date, the default span's last day.
std::optional<ReportRequest> ParseReportRequest(const std::map<std::string, std::string>& query,
                                                const std::string& today, ReportRefusal* refusal);

// The groups of the console, as a report needs them: whether a name is a group (the implicit
// group "all" included), every group's name in order ("all" first), and the groups of the file
// a board belongs to.
struct ReportGroups {
  std::function<bool(const std::string& name)> known;
  std::function<std::vector<std::string>()> names;
  std::function<std::vector<std::string>(const std::string& board)> of_board;
};
inline constexpr const char* kAllBoards = "all";

struct ReportRow {
  std::string key;  // a board, group, file, day "YYYY-MM-DD" or hour "YYYY-MM-DD HH:00"
  int64_t pages = 0;
  int64_t shown_ms = 0;
};

// The report's rows in the key's order; by group, every group with its sums (a board counts in
// each group it belongs to). Nothing and the refusal when the group is unknown or the store
// cannot be read.
std::optional<std::vector<ReportRow>> RunReport(PlayStore& store, const ReportRequest& request,
                                                const ReportGroups& groups, ReportRefusal* refusal);

// The name of the key's column: "board", "group", "file", "day", "hour".
const char* ReportKeyName(ReportBy by);
nlohmann::json ReportJson(ReportBy by, const std::vector<ReportRow>& rows);
// RFC 4180: a header row, CRLF line ends, fields quoted where they must be.
std::string ReportCsv(ReportBy by, const std::vector<ReportRow>& rows);
// The name a CSV report is saved under: plays-BY-FROM-TO.csv.
std::string ReportFileName(const ReportRequest& request);

}  // namespace remote::fleet_console
