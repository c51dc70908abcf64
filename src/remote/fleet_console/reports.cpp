/*
 * Turns a report's query parameters into a checked request, runs it on the play store and shapes
 * the sums as JSON or CSV. ParseReportRequest comes first and needs no store; RunReport then
 * builds a PlayQuery from its result and resolves groups through the ReportGroups callbacks. The
 * store knows boards but no groups, so group reports and group filters are worked out here from
 * sums per board. A step that fails fills the ReportRefusal and returns nothing.
 */
#include "remote/fleet_console/reports.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "remote/fleet/fleet_config.h"
#include "remote/fleet_console/play_feed.h"
#include "remote/web/csv_field.h"
#include "remote/web/names.h"

namespace remote::fleet_console {
namespace {

struct ByName {
  const char* name;
  ReportBy by;
};
// Read in both directions: a request's by is looked up by name, and ReportKeyName finds the name
// for the output.
constexpr ByName kBys[] = {{"board", ReportBy::Board},
                           {"group", ReportBy::Group},
                           {"file", ReportBy::File},
                           {"day", ReportBy::Day},
                           {"hour", ReportBy::Hour}};
constexpr const char* kParameters[] = {"by", "from", "to", "board", "group", "file", "format"};

ReportRefusal BadRequest(const std::string& field, const std::string& expected) {
  return {400,
          "bad_request",
          field + ": expected " + expected,
          {{"field", field}, {"expected", expected}}};
}

// A calendar day "YYYY-MM-DD"; nothing for any other text or a day no calendar has.
std::optional<std::chrono::sys_days> Day(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The trailing %c must find nothing, hence exactly 3 conversions.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  // sscanf skips blanks and takes signs, so "2024- 3- 5" gets past it; only digits may stand here.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m),
                                        std::chrono::day(d)};
  // Refuses days such as 2023-02-30, whose digits are well formed.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd);
}

std::string DayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

// Groups are summed per board first; ByGroup shares those sums out afterwards.
PlayKey KeyOf(ReportBy by) {
  switch (by) {
    case ReportBy::Board:
    case ReportBy::Group: return PlayKey::Board;
    case ReportBy::File: return PlayKey::File;
    case ReportBy::Day: return PlayKey::Day;
    case ReportBy::Hour: return PlayKey::Hour;
  }
  return PlayKey::Board;
}

bool SumsOf(PlayStore& store, const PlayQuery& query, std::vector<PlaySum>* sums,
            ReportRefusal* refusal) {
  std::string error;
  if (store.Sum(query, sums, &error)) return true;
  *refusal = {500, "cannot_read", "the play store cannot be read: " + error, {{"reason", error}}};
  return false;
}

// The boards of the store within the query's span that are in the group.
std::optional<std::vector<std::string>> BoardsOfGroup(PlayStore& store, PlayQuery query,
                                                      const std::string& group,
                                                      const ReportGroups& groups,
                                                      ReportRefusal* refusal) {
  // The query is a copy, so the caller's key stays as it was, while its span, board and file
  // filters still apply. An empty list means that no board of the group played anything there;
  // only a failed read gives nothing.
  query.key = PlayKey::Board;
  query.per_board = true;
  std::vector<PlaySum> sums;
  if (!SumsOf(store, query, &sums, refusal)) return std::nullopt;
  std::vector<std::string> boards;
  for (const PlaySum& s : sums) {
    const std::vector<std::string> of = groups.of_board(s.board);
    if (std::find(of.begin(), of.end(), group) != of.end()) boards.push_back(s.board);
  }
  return boards;
}

// Rows start at zero in the order of names(), so a group without plays still gets its row. A board
// counts in each of its groups, so the rows need not add up to the total: with board a (10 pages)
// in g1 and g2 and board b (5 pages) in neither, g1 and g2 show 10 each and the row of all boards
// 15.
std::vector<ReportRow> ByGroup(const std::vector<PlaySum>& per_board, const ReportGroups& groups,
                               const std::string& only) {
  std::vector<ReportRow> rows;
  for (const std::string& name : groups.names())
    if (only.empty() || only == name) rows.push_back({name, 0, 0});
  // A name without a row is passed over, which is how a report filtered to one group leaves out
  // the others.
  auto add = [&](const std::string& name, const PlaySum& s) {
    for (ReportRow& row : rows)
      if (row.key == name) row.pages += s.pages, row.shown_ms += s.shown_ms;
  };
  for (const PlaySum& s : per_board) {
    add(kAllBoards, s);
    // kAllBoards was added just above; taking it again from the board's own list would count the
    // board twice.
    for (const std::string& name : groups.of_board(s.board))
      if (name != kAllBoards) add(name, s);
  }
  return rows;
}

}  // namespace

const char* ReportKeyName(ReportBy by) {
  for (const ByName& b : kBys)
    if (b.by == by) return b.name;
  return "board";
}

std::optional<ReportRequest> ParseReportRequest(const std::map<std::string, std::string>& query,
                                                const std::string& today, ReportRefusal* refusal) {
  // Holds the decoded values. A name outside kParameters is refused rather than ignored, so a
  // misspelt filter cannot quietly widen a report.
  std::map<std::string, std::string> values;
  for (const auto& item : query) {
    const std::string& name = item.first;
    if (std::find_if(std::begin(kParameters), std::end(kParameters),
                     [&](const char* p) { return name == p; }) == std::end(kParameters)) {
      *refusal = BadRequest(name.substr(0, 64), "by, from, to, board, group, file or format");
      return std::nullopt;
    }
    std::optional<std::string> value = remote::web::PercentDecode(item.second);
    // The comma operator fills the refusal first and then returns nothing; the checks below use
    // the same form.
    if (!value) return *refusal = BadRequest(name, "no malformed % escape"), std::nullopt;
    values[name] = *value;
  }
  ReportRequest request;
  // A parameter that is present but empty does not get the default: "by=" is refused, as are empty
  // format, from and to.
  const std::string by = values.count("by") ? values["by"] : "board";
  const auto known =
      std::find_if(std::begin(kBys), std::end(kBys), [&](const ByName& b) { return by == b.name; });
  if (known == std::end(kBys))
    return *refusal = BadRequest("by", "board, group, file, day or hour"), std::nullopt;
  request.by = known->by;
  const std::string format = values.count("format") ? values["format"] : "json";
  if (format != "json" && format != "csv")
    return *refusal = BadRequest("format", "json or csv"), std::nullopt;
  request.csv = format == "csv";

  const auto last = Day(values.count("to") ? values["to"] : today);
  if (!last) return *refusal = BadRequest("to", "a day YYYY-MM-DD"), std::nullopt;
  // Both ends count, hence the minus one: if the default were 7 days, a last day of 2024-03-10
  // would give 2024-03-04 as the first.
  const auto first = values.count("from")
                         ? Day(values["from"])
                         : std::optional(*last - std::chrono::days(kDefaultReportDays - 1));
  if (!first) return *refusal = BadRequest("from", "a day YYYY-MM-DD"), std::nullopt;
  if (*first > *last) return *refusal = BadRequest("from", "a day no later than to"), std::nullopt;
  // The difference leaves out one end: 2024-03-01 to 2024-03-03 differ by 2 but span 3 days.
  if ((*last - *first).count() + 1 > kMaxReportDays) {
    *refusal = {400,
                "span_too_long",
                "a report spans at most " + std::to_string(kMaxReportDays) + " days",
                {{"limit", kMaxReportDays}}};
    return std::nullopt;
  }
  request.from = DayText(*first);
  request.to = DayText(*last);

  // An absent parameter reads as an empty string here, which means no filter, for board, group and
  // file alike.
  request.board = values["board"];
  if (!request.board.empty() && !remote::fleet::ValidBoardId(request.board, nullptr))
    return *refusal = BadRequest("board", "a board id"), std::nullopt;
  // Only the length is checked, since the parser has no list of groups; RunReport answers 404 for
  // an unknown one.
  request.group = values["group"];
  if (request.group.size() > 64) return *refusal = BadRequest("group", "a group"), std::nullopt;
  request.file = values["file"];
  if (request.file.size() > kMaxFileName)
    return *refusal = BadRequest("file", "a news file's name"), std::nullopt;
  return request;
}

std::optional<std::vector<ReportRow>> RunReport(PlayStore& store, const ReportRequest& request,
                                                const ReportGroups& groups,
                                                ReportRefusal* refusal) {
  if (!request.group.empty() && !groups.known(request.group)) {
    *refusal = {404, "no_such_group", "no group " + request.group, {{"group", request.group}}};
    return std::nullopt;
  }
  PlayQuery query;
  query.key = KeyOf(request.by);
  query.from_day = request.from;
  query.to_day = request.to;
  query.board = request.board;
  query.file = request.file;
  // A group's filter narrows by board; "all" is every board. By group, the store's sums per
  // board are shared out among the groups; by group and filtered by one, that group's row.
  if (!request.group.empty() && request.group != kAllBoards && request.by != ReportBy::Group) {
    // Set only for a real group, so an unset list keeps meaning any board. This costs a first read
    // of the store, before the sums themselves.
    query.boards = BoardsOfGroup(store, query, request.group, groups, refusal);
    if (!query.boards) return std::nullopt;
  }
  // ByGroup needs to know whose sums it shares out; the other reports want one row per key over
  // all boards.
  query.per_board = request.by == ReportBy::Group;
  std::vector<PlaySum> sums;
  if (!SumsOf(store, query, &sums, refusal)) return std::nullopt;
  if (request.by == ReportBy::Group) return ByGroup(sums, groups, request.group);
  std::vector<ReportRow> rows;
  rows.reserve(sums.size());
  for (PlaySum& s : sums) {
    // The store's "2024-03-10 14" becomes "2024-03-10 14:00".
    if (request.by == ReportBy::Hour) s.key += ":00";
    rows.push_back({std::move(s.key), s.pages, s.shown_ms});
  }
  return rows;
}

// The key's field is named after the report, so by file a row reads {"file": ..., "pages": ...,
// "shown_ms": ...}.
nlohmann::json ReportJson(ReportBy by, const std::vector<ReportRow>& rows) {
  nlohmann::json list = nlohmann::json::array();
  for (const ReportRow& row : rows)
    list.push_back(
        {{ReportKeyName(by), row.key}, {"pages", row.pages}, {"shown_ms", row.shown_ms}});
  return list;
}

// Only the key goes through CsvField, as the other two columns are plain integers. The header line
// is written even when there are no rows.
std::string ReportCsv(ReportBy by, const std::vector<ReportRow>& rows) {
  std::string csv = std::string(ReportKeyName(by)) + ",pages,shown_ms\r\n";
  for (const ReportRow& row : rows)
    csv += web::CsvField(row.key) + "," + std::to_string(row.pages) + "," +
           std::to_string(row.shown_ms) + "\r\n";
  return csv;
}

// By file from 2024-03-04 to 2024-03-10 this gives "plays-file-2024-03-04-2024-03-10.csv". Board,
// group and file filters do not show in the name.
std::string ReportFileName(const ReportRequest& request) {
  return std::string("plays-") + ReportKeyName(request.by) + "-" + request.from + "-" + request.to +
         ".csv";
}

}  // namespace remote::fleet_console
