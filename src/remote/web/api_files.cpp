// The routes of the board's folder: news, programmes, the schedule, the alert, the journal.
#include "remote/web/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/names.h"
#include "text/convert.h"
#include "text/news_utf8.h"

namespace remote::web {
namespace {

// 1 << 20 is 1048576 bytes, the "1 MB" of the refusal below. It bounds what GetText and Programme
// read.
constexpr size_t kMaxFile = 1 << 20;
constexpr size_t kMaxProgramme = 1000;
constexpr size_t kJournalLimit = 1000;
constexpr size_t kMaxPreviews = 50;

// Files are shown whatever bytes they hold, as the board reads them: a character with no letter
// becomes '?', and the answer says how many did.
Response TextOf(const std::string& file_bytes) {
  const conv::Outcome out = BoardTextAsUtf8(file_bytes);
  Response r{200, "text/plain; charset=utf-8", out.output, {}};
  if (out.replaced) r.headers.emplace_back("X-Kovane-Replaced", std::to_string(out.replaced));
  return r;
}

// Call this only with a result other than Ok: whatever is not Missing or TooLarge ends as a 500.
Response ReadRefusal(FileResult result) {
  if (result == FileResult::Missing) return ErrorResponse(404, "no such file");
  if (result == FileResult::TooLarge) return ErrorResponse(413, "the file is larger than 1 MB");
  return ErrorResponse(500, "the file cannot be read");
}

Response GetText(const std::string& path) {
  std::string bytes;
  const FileResult read = ReadFile(path, kMaxFile, &bytes);
  return read == FileResult::Ok ? TextOf(bytes) : ReadRefusal(read);
}

// Writes the bytes as they are, for content already in the board's form. Text from a client goes
// through PutText, which converts it.
Response PutBytes(const std::string& path, const std::string& bytes) {
  std::string error;
  if (!WriteFileAtomic(path, bytes, 0644, &error, false))
    return ErrorResponse(500, "cannot write the file");
  return JsonResponse(200, {{"size", bytes.size()}});
}

// Text the code page cannot hold is the client's to mend, so it gets a 422 with the converter's
// message; other failures are a 500. The size in the answer is the one the writer reports, which
// can differ from the request's, since conversion and line ends change the length.
Response PutText(const std::string& path, const std::string& utf8, bool crlf) {
  const TextWrite written = WriteCodePageText(path, utf8, crlf);
  if (written.result == TextWriteResult::Unconvertible) return ErrorResponse(422, written.error);
  if (written.result != TextWriteResult::Ok) return ErrorResponse(500, "cannot write the file");
  return JsonResponse(200, {{"size", written.size}});
}

Response Delete(const std::string& path) {
  const FileResult removed = RemoveFile(path);
  if (removed == FileResult::Missing) return ErrorResponse(404, "no such file");
  if (removed != FileResult::Ok) return ErrorResponse(500, "cannot remove the file");
  return JsonResponse(200, {{"ok", true}});
}

// The entries of a programme file in the board's text form (a file saved in UTF-8 read as the
// board reads it): carriage returns dropped, byte 26 ends the file, blank lines hold no entry.
nlohmann::json ProgrammeEntries(const std::string& file_bytes) {
  // Lines are split while still in the code page, and each entry is turned into UTF-8 only
  // afterwards, as JSON text must be UTF-8. The bytes "A.TXT", CR LF, CR LF, "B.TXT", 26 give
  // ["A.TXT", "B.TXT"].
  nlohmann::json list = nlohmann::json::array();
  std::string line;
  for (char c : text::NewsToCodePage(file_bytes).bytes) {
    if (c == 26) break;
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) list.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // The last entry needs no line end: the loop stores a line only at '\n', so what is left at byte
  // 26 or at the end of the file is added here.
  if (!line.empty()) list.push_back(line);
  for (auto& entry : list) entry = FromCodePage(entry.get<std::string>()).output;
  return list;
}

// Checks the shape only. In "08:00-17:30" the first clock takes places 0 to 4, the dash is at 5
// and the second clock takes 6 to 10, 11 characters in all. Hours and minutes are not held to a
// range, so "99:99-99:99" passes too.
bool TimeRange(const std::string& text) {
  auto clock = [&](size_t at) {
    // The length test comes first, so no index runs past the text. The casts are needed because
    // isdigit is undefined for a negative char.
    return text.size() >= at + 5 && std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1])) && text[at + 2] == ':' &&
           std::isdigit(static_cast<unsigned char>(text[at + 3])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 4]));
  };
  return text.size() == 11 && clock(0) && text[5] == '-' && clock(6);
}

// The schedule's lines keep their shape: "default PROGRAMME" or "DAYS HH:MM-HH:MM PROGRAMME"
// (or "-" for a blank screen); '#' starts a comment. The board's own reader judges the rest.
std::string ScheduleError(const std::string& text) {
  size_t number = 0, start = 0;
  while (start < text.size()) {
    ++number;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without '\n' this is one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      const size_t from = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
      // Blanks at the end of a line leave at equal to from, and no word is stored. Words are
      // therefore never empty, and words[0][0] below can be read.
      if (at > from) words.push_back(line.substr(from, at - from));
    }
    if (words.empty() || words[0][0] == '#') continue;
    // The DAYS word is not looked at here; only the word count, the time range and the programme
    // name are. A lone "-" is accepted in a timed line but not after "default".
    const bool fine =
        (words.size() == 2 && words[0] == "default" && ValidName(words[1])) ||
        (words.size() == 3 && TimeRange(words[1]) && (words[2] == "-" || ValidName(words[2])));
    if (!fine)
      return "line " + std::to_string(number) +
             ": expected DAYS HH:MM-HH:MM PROGRAMME or default PROGRAMME";
  }
  return {};
}

}  // namespace

// Lists the folder without its reserved names, then the files that are configured by path.
Response WebConsole::Impl::Files() const {
  nlohmann::json files = nlohmann::json::array();
  for (const FileEntry& entry : ListFolder(config.board_folder)) {
    if (Reserved(entry.name)) continue;
    files.push_back({{"name", entry.name},
                     {"kind", NameOfKind(KindOf(entry.name))},
                     {"size", entry.size},
                     {"mtime", entry.mtime}});
  }
  nlohmann::json out = {{"files", files}};
  // Each key has three forms: left out when the board has no such file configured, null when it is
  // configured but stat finds nothing, and an object with size and time otherwise.
  for (const auto& [key, path] : {std::pair{"schedule", config.schedule_file},
                                  {"alert", config.alert_file},
                                  {"journal", config.journal_file}}) {
    struct stat st {};
    if (path.empty()) continue;
    out[key] = stat(path.c_str(), &st) == 0
                   ? nlohmann::json{{"size", st.st_size}, {"mtime", st.st_mtime}}
                   : nlohmann::json(nullptr);
  }
  return JsonResponse(200, out);
}

Response WebConsole::Impl::News(const Request& request, const std::string& name) {
  // The kind is checked before the method, so this route can neither read, overwrite nor delete a
  // programme or settings file.
  const FileKind kind = KindOf(name);
  if (kind == FileKind::Programme || kind == FileKind::Settings)
    return ErrorResponse(400, "a programme or settings file is no news file");
  const std::string path = PathIn(config.board_folder, name);
  if (request.method == "GET") return GetText(path);
  if (request.method == "PUT") return PutText(path, request.body, true);
  if (request.method == "DELETE") return Delete(path);
  return ErrorResponse(405, "GET, PUT or DELETE");
}

// GET and PUT mirror each other: the file's entries go out as a JSON list of names and come back
// as one. There is no DELETE here, and News refuses programmes as well.
Response WebConsole::Impl::Programme(const Request& request, const std::string& name) {
  if (KindOf(name) != FileKind::Programme)
    return ErrorResponse(400, "a programme's name ends in .CT");
  const std::string path = PathIn(config.board_folder, name);
  if (request.method == "GET") {
    std::string bytes;
    const FileResult read = ReadFile(path, kMaxFile, &bytes);
    return read == FileResult::Ok ? JsonResponse(200, ProgrammeEntries(bytes)) : ReadRefusal(read);
  }
  if (request.method != "PUT") return ErrorResponse(405, "GET or PUT");
  const std::optional<nlohmann::json> list = ParseJson(request.body);
  if (!list || !list->is_array())
    return ErrorResponse(400, "expected a JSON list of news file names");
  // An empty list is refused, so a PUT cannot leave a programme without entries.
  if (list->empty() || list->size() > kMaxProgramme)
    return ErrorResponse(422, "a programme holds 1 to 1000 news files");
  std::string bytes;
  // The file is put together in memory and written only once every name has passed, so a bad name
  // leaves the old programme as it was. Two names give "A.TXT", CR LF, "B.TXT", with no line end
  // after the last.
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_string() || !ValidName(entry.get<std::string>()) ||
        Reserved(entry.get<std::string>()))
      return ErrorResponse(422, "bad news file name in the list");
    // Line ends as the board's own programme files have them: CR LF between the entries.
    if (!bytes.empty()) bytes += "\r\n";
    bytes += entry.get<std::string>();
  }
  return PutBytes(path, bytes);
}

Response WebConsole::Impl::Schedule(const Request& request) {
  if (config.schedule_file.empty())
    return ErrorResponse(404, "the board runs without a schedule file");
  if (request.method == "GET") return GetText(config.schedule_file);
  if (request.method != "PUT") return ErrorResponse(405, "GET or PUT");
  // The shape is checked before the write, so a refused schedule leaves the one on disk in place.
  const std::string error = ScheduleError(request.body);
  if (!error.empty()) return ErrorResponse(422, error);
  // The schedule is written without the CR LF option that news and the alert use.
  return PutText(config.schedule_file, request.body, false);
}

// A missing alert file means there is no alert, not an error: GET answers 200 with empty text and
// DELETE answers ok, so a client may clear the alert twice. Only a board with no alert file
// configured gives a 404.
Response WebConsole::Impl::Alert(const Request& request) {
  if (config.alert_file.empty()) return ErrorResponse(404, "the board runs without an alert file");
  if (request.method == "GET") {
    Response r = GetText(config.alert_file);
    return r.status == 404 ? Response{200, "text/plain; charset=utf-8", "", {}} : r;
  }
  if (request.method == "PUT") return PutText(config.alert_file, request.body, true);
  if (request.method == "DELETE") {
    const Response r = Delete(config.alert_file);
    return r.status == 404 ? JsonResponse(200, {{"ok", true}}) : r;
  }
  return ErrorResponse(405, "GET, PUT or DELETE");
}

Response WebConsole::Impl::Journal(const Request& request) const {
  if (config.journal_file.empty()) return ErrorResponse(404, "the board keeps no journal");
  std::string since;
  if (const auto it = request.query.find("since"); it != request.query.end()) {
    // The query value arrives still encoded, with the space between date and time as %20, say, so
    // it is decoded before its form is checked. An empty value is let through like a missing one.
    const std::optional<std::string> decoded = PercentDecode(it->second);
    if (!decoded || (!decoded->empty() && !ValidJournalTime(*decoded)))
      return ErrorResponse(400, "since must be YYYY-MM-DD HH:MM:SS");
    since = *decoded;
  }
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& line :
       ReadJournal(config.journal_file, kJournalKeep, since, kJournalLimit))
    entries.push_back(nlohmann::json::parse(line, nullptr, false));
  return JsonResponse(200, entries);
}

Response WebConsole::Impl::Preview(const Request& request, const Caller& caller) {
  if (!config.preview) return ErrorResponse(501, "this board offers no preview");
  const conv::Outcome encoded = ToCodePage(request.body, true);
  if (!encoded.ok) return ErrorResponse(422, encoded.error);
  std::string picture, error;
  // The picture is drawn before the lock is taken, so a slow preview does not hold up requests for
  // pictures already made.
  if (!config.preview(encoded.output, &picture, &error))
    return ErrorResponse(500, "no preview: " + error);
  std::lock_guard<std::mutex> lock(preview_mutex);
  // One picture is kept per session token. At 50 the whole map is emptied, so the other sessions
  // get a 404 from PreviewPicture until they make a new preview.
  if (previews.size() >= kMaxPreviews) previews.clear();
  previews[caller.token] = std::move(picture);
  return JsonResponse(200, {{"ok", true}});
}

Response WebConsole::Impl::PreviewPicture(const Caller& caller) {
  // The lock covers the use of the picture as well as the search, since a Preview in another
  // request may empty the map.
  std::lock_guard<std::mutex> lock(preview_mutex);
  const auto it = previews.find(caller.token);
  if (it == previews.end()) return ErrorResponse(404, "no preview made in this session");
  return Response{200, "image/png", it->second, {}};
}

}  // namespace remote::web
