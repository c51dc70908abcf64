// The journal's routes: its entries as the board wrote them (the newest after a time), one
// page of those a filter of days and file holds, and all of those as CSV.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/csv_field.h"
#include "remote/web/names.h"

namespace remote::web {
namespace {

constexpr size_t kNewestLimit = 1000;  // what the plain form answers at most
constexpr size_t kPageDefault = 50;
constexpr size_t kPageLimit = 1000;

Response NoJournal() { return ErrorResponse(404, "no_journal", "the board keeps no journal"); }

Response BadQuery(const std::string& message, const char* expected) {
  return ErrorResponse(400, "bad_request", message, {{"expected", expected}});
}

// The query's value of name, decoded; nothing when it is absent; *bad when it cannot be read.
std::optional<std::string> QueryValue(const Request& request, const char* name, bool* bad) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) return std::nullopt;
  std::optional<std::string> decoded = PercentDecode(it->second);
  if (!decoded) *bad = true;
  return decoded;
}

// from, to and file of the query; false with the refusal when one is not of its form.
bool FilterOf(const Request& request, JournalFilter* filter, Response* refusal) {
  bool bad = false;
  for (auto [name, day] : {std::pair{"from", &filter->from_day}, {"to", &filter->to_day}}) {
    const std::optional<std::string> value = QueryValue(request, name, &bad);
    if (bad || (value && !value->empty() && !ValidJournalDay(*value))) {
      *refusal = BadQuery(std::string(name) + " must be a day YYYY-MM-DD", "YYYY-MM-DD");
      return false;
    }
    if (value) *day = *value;
  }
  const std::optional<std::string> file = QueryValue(request, "file", &bad);
  if (bad || (file && file->size() > 64)) {
    *refusal = BadQuery("file must be a part of a file name", "a file name or its start");
    return false;
  }
  if (file) filter->file = *file;
  return true;
}

// A whole number from 0 of the query (fallback when absent); false when it is not one.
bool CountOf(const Request& request, const char* name, size_t fallback, size_t* count) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) {
    *count = fallback;
    return true;
  }
  char* end = nullptr;
  const unsigned long long n = std::strtoull(it->second.c_str(), &end, 10);
  if (it->second.empty() || *end != '\0' || it->second[0] == '-' || n > SIZE_MAX) return false;
  *count = static_cast<size_t>(n);
  return true;
}

bool Paged(const Request& request) {
  for (const char* name : {"from", "to", "file", "offset", "limit"})
    if (request.query.count(name)) return true;
  return false;
}

// A CSV field: always quoted, as the journal's export has been.
std::string Field(const std::string& text) { return CsvField(text, CsvQuote::Always); }

std::string Text(const nlohmann::json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One entry as a CSV line: the time as the page writes it, the programme by its name, the
// seconds the page stood with one decimal.
std::string CsvLine(const nlohmann::json& entry) {
  std::string time = Text(entry, "time").substr(0, 19);
  if (time.size() > 10 && time[10] == 'T') time[10] = ' ';
  std::string page, seconds;
  if (const auto it = entry.find("page"); it != entry.end() && it->is_number_integer())
    page = std::to_string(it->get<int64_t>());
  if (const auto it = entry.find("shown_ms"); it != entry.end() && it->is_number()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", it->get<double>() / 1000.0);
    seconds = text;
  }
  return Field(time) + "," + Field(BaseName(Text(entry, "programme"))) + "," +
         Field(Text(entry, "news")) + "," + Field(page) + "," + Field(seconds) + "," +
         Field(Text(entry, "words")) + "\r\n";
}

}  // namespace

// The plain form (no filter, or `since`) answers the newest entries as a list, oldest first;
// with from, to, file, offset or limit it answers one page of the filter, newest first.
Response WebConsole::Impl::Journal(const Request& request) const {
  if (config.journal_file.empty()) return NoJournal();
  if (Paged(request)) {
    JournalFilter filter;
    Response refusal;
    if (!FilterOf(request, &filter, &refusal)) return refusal;
    size_t offset = 0, limit = 0;
    if (!CountOf(request, "offset", 0, &offset) ||
        !CountOf(request, "limit", kPageDefault, &limit) || limit < 1 || limit > kPageLimit)
      return BadQuery("offset from 0, limit from 1 to 1000", "offset=0&limit=50");
    const JournalPage page =
        ReadJournalPage(config.journal_file, kJournalKeep, filter, offset, limit);
    nlohmann::json entries = nlohmann::json::array();
    for (const std::string& line : page.lines)
      entries.push_back(nlohmann::json::parse(line, nullptr, false));
    return JsonResponse(200, {{"total", page.total}, {"offset", offset}, {"entries", entries}});
  }
  std::string since;
  if (const auto it = request.query.find("since"); it != request.query.end()) {
    const std::optional<std::string> decoded = PercentDecode(it->second);
    if (!decoded || (!decoded->empty() && !ValidJournalTime(*decoded)))
      return ErrorResponse(400, "bad_since", "since must be YYYY-MM-DD HH:MM:SS");
    since = *decoded;
  }
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& line :
       ReadJournal(config.journal_file, kJournalKeep, since, kNewestLimit))
    entries.push_back(nlohmann::json::parse(line, nullptr, false));
  return JsonResponse(200, entries);
}

// Every entry the filter holds, newest first, as a CSV file for a spreadsheet (UTF-8 with its
// mark, so that one opened by a double click shows the Vietnamese letters).
Response WebConsole::Impl::JournalCsv(const Request& request) const {
  if (config.journal_file.empty()) return NoJournal();
  JournalFilter filter;
  Response refusal;
  if (!FilterOf(request, &filter, &refusal)) return refusal;
  const JournalPage page = ReadJournalPage(config.journal_file, kJournalKeep, filter, 0, SIZE_MAX);
  std::string csv = "\xEF\xBB\xBFtime,programme,news,page,shown_s,words\r\n";
  for (const std::string& line : page.lines)
    csv += CsvLine(nlohmann::json::parse(line, nullptr, false));
  const std::string day = !filter.from_day.empty() ? filter.from_day : "all";
  Response r{200, "text/csv; charset=utf-8", std::move(csv), {}, {}};
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"journal-" + day + ".csv\"");
  return r;
}

}  // namespace remote::web
