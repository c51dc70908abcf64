// The routes of one content folder (folder_files.h).
#include "remote/web/folder_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "formats/board_files.h"
#include "formats/programme_file.h"
#include "formats/replace_file.h"
#include "formats/schedule_file.h"
#include "formats/settings_record.h"
#include "remote/web/console_impl.h"  // TextRefusal
#include "remote/web/reply.h"
#include "remote/web/names.h"
#include "text/convert.h"
#include "text/news_utf8.h"

namespace remote::web {
namespace {

// Serves one content folder over HTTP: files are kept in the board's code page, while the web side
// speaks UTF-8 text and JSON. A handler that takes a file name first passes it through Reachable,
// then checks its kind, and only then builds a path; the schedule and alert handlers take their
// paths from the configuration. Bodies are converted and checked in memory before the write, so a
// refused body leaves the file alone. The handlers are const and share the configuration, the
// protected files and the reserved names, which are set in the constructor.
constexpr size_t kMaxFile = 1 << 20;
// Applies to saving only: a list of 1000 names passes, 1001 is refused, and reading a longer file
// is not stopped by it. The refusal's wording in Programme repeats the number.
constexpr size_t kMaxProgramme = 1000;

// Files are shown whatever bytes they hold, as the board reads them: a character with no letter
// becomes '?', and the answer says how many did.
Response TextOf(const std::string& file_bytes) {
  const text::Outcome out = formats::BoardTextAsUtf8(file_bytes);
  Response r{200, "text/plain; charset=utf-8", out.output, {}, {}};
  // Left out when nothing was replaced, so its presence alone tells a client that saving the shown
  // text back would store '?' where other characters stood.
  if (out.replaced) r.headers.emplace_back("X-Kovane-Replaced", std::to_string(out.replaced));
  return r;
}

// Callers test for Ok first: a result that is neither Missing nor TooLarge, Ok included, ends in
// the 500 below.
Response ReadRefusal(formats::FileResult result) {
  if (result == formats::FileResult::Missing)
    return ErrorResponse(404, "no_such_file", "no such file");
  // The wording repeats kMaxFile, 1 << 20 = 1048576 bytes, and has to change with it.
  if (result == formats::FileResult::TooLarge)
    return ErrorResponse(413, "file_too_large", "the file is larger than 1 MB");
  return ErrorResponse(500, "cannot_read", "the file cannot be read");
}

Response WrongKind(const char* expected) {
  return ErrorResponse(400, "wrong_kind", std::string("not a ") + expected + " file's name",
                       {{"expected", expected}});
}

// Reached only where a route's handler serves more than one method (the router answers the
// others first).
Response NotHere(const char* allowed) {
  return ErrorResponse(405, "method_not_allowed", std::string("only ") + allowed,
                       {{"allowed", allowed}});
}

Response BadName() { return ErrorResponse(400, "bad_file_name", "bad file name"); }

Response NotContent() { return ErrorResponse(403, "not_content", "not a content file"); }

// Alert relies on the 404 that a missing file gets here to tell "no alert" from a failed read.
Response GetText(const std::string& path) {
  std::string bytes;
  const formats::FileResult read = formats::ReadFile(path, kMaxFile, &bytes);
  return read == formats::FileResult::Ok ? TextOf(bytes) : ReadRefusal(read);
}

// A write the system refused: why, for the operator and in the log.
Response WriteRefusal(const FolderFiles& files, const std::string& error, int error_number) {
  // The log gets the whole error text; the answer carries only the code and reason derived from
  // the error number.
  files.Log("cannot write " + error);
  const formats::WriteFailure failure = formats::WriteFailureOf(error_number);
  nlohmann::json values = nlohmann::json::object();
  // Only the general code needs its reason as a separate value; the message below holds the reason
  // for the other codes too. The string_view makes this a comparison of text, not of pointers.
  if (failure.code == std::string_view("cannot_write")) values["reason"] = failure.reason;
  return ErrorResponse(failure.code == std::string_view("disk_full") ? 507 : 500, failure.code,
                       "cannot write the file: " + failure.reason, values);
}

// The board's reader refused what would be written: the line and its reason.
Response ContentRefusal(std::string_view code, const std::string& message, int line,
                        const std::string& reason,
                        nlohmann::json values = nlohmann::json::object()) {
  // Values the caller passed, such as the field and number of a setting, stay beside these. A line
  // of 0 means the fault belongs to no line, as in a settings record, and the key is then left
  // out.
  values["reason"] = reason;
  if (line > 0) values["line"] = line;
  return ErrorResponse(422, code, message, values);
}

Response Saved(size_t size, const std::vector<nlohmann::json>& warnings = {}) {
  // The size is that of the bytes written, which can differ from the length of the UTF-8 body that
  // was sent.
  nlohmann::json body = {{"size", size}};
  if (!warnings.empty()) body["warnings"] = warnings;
  return JsonResponse(200, body);
}

// Takes bytes already converted and checked by the caller and writes them unchanged. Warnings do
// not hold up the write; they only travel with the answer.
Response PutBytes(const FolderFiles& files, const std::string& path, const std::string& bytes,
                  const std::vector<nlohmann::json>& warnings = {}) {
  std::string error;
  int error_number = 0;
  if (!formats::WriteFileAtomic(path, bytes, 0644, &error, false, &error_number))
    return WriteRefusal(files, error, error_number);
  return Saved(bytes.size(), warnings);
}

Response PutText(const FolderFiles& files, const std::string& path, const std::string& utf8,
                 bool crlf) {
  const formats::TextWrite written = formats::WriteCodePageText(path, utf8, crlf);
  // Two failures need two answers: text the code page cannot hold is for the sender to mend, while
  // anything else counts as a refusal by the system and is logged.
  if (written.result == formats::TextWriteResult::Unconvertible)
    return TextRefusal(written.error, "cannot_encode");
  if (written.result != formats::TextWriteResult::Ok)
    return WriteRefusal(files, written.error, written.error_number);
  return Saved(written.size);
}

Response Delete(const std::string& path) {
  const formats::FileResult removed = formats::RemoveFile(path);
  if (removed == formats::FileResult::Missing)
    return ErrorResponse(404, "no_such_file", "no such file");
  if (removed != formats::FileResult::Ok)
    return ErrorResponse(500, "cannot_remove", "cannot remove the file");
  return JsonResponse(200, {{"ok", true}});
}

// The entries of a programme file as the board reads them (a file saved in UTF-8 read as the
// board reads it); blank lines hold no entry and are not shown.
nlohmann::json ProgrammeEntries(const std::string& file_bytes) {
  // Made an array from the start, so a file without entries answers [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& entry : formats::ProgrammeEntries(text::NewsToCodePage(file_bytes).bytes))
    if (!entry.empty()) list.push_back(formats::FromCodePage(entry).output);
  return list;
}

std::string BaseName(const std::string& path) {
  // "/srv/a/PLAN" gives "PLAN"; a path without a slash comes back whole, and one ending in a slash
  // gives an empty name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts. Any failure of stat, a folder
  // without permission included, reads as "not there".
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the board would find a file named in a programme or a schedule: in its working
// folder, as the name stands, or beside the file that names it.
bool BoardFinds(const std::string& name, const std::string& beside) {
  // A relative name is resolved here against the working folder of this process.
  if (RegularFile(name)) return true;
  // An absolute name was settled by the test above, so joining it to a folder would make no sense.
  // An empty name would only test the folder itself. "A.TXT" beside "/srv/c" tests "/srv/c/A.TXT".
  return !name.empty() && name[0] != '/' && RegularFile(beside + "/" + name);
}

// A name the board would not find: saved all the same, and said beside the answer.
nlohmann::json Missing(int line, const std::string& name) {
  // The JSON library throws on text that is not UTF-8 when it writes an answer out, so the code
  // page name is converted before it enters the object.
  const std::string shown = formats::FromCodePage(name).output;
  return {{"error", "missing_file"},
          {"line", line},
          {"name", shown},
          {"message",
           "line " + std::to_string(line) + ": " + shown + ": no such file (saved all the same)"}};
}

// A schedule's text as the board's reader takes it: the file's bytes and what they say, or the
// refusal (the text's or its line's).
struct ScheduleRead {
  // What Schedule writes: the sender's text in the code page, not a text rebuilt from the parsed
  // rules.
  std::string bytes;
  // Of use only while refusal is empty, so callers look at refusal first.
  formats::Parsed parsed;
  std::optional<Response> refusal;
  std::vector<nlohmann::json> warnings;  // the programmes the board would not find
};

ScheduleRead ReadScheduleText(const std::string& utf8, const std::string& schedule_file) {
  ScheduleRead read;
  const text::Outcome encoded = formats::ToCodePage(utf8, false);
  if (!encoded.ok) {
    read.refusal = TextRefusal(encoded.error, "cannot_encode");
    return read;
  }
  read.bytes = encoded.output;
  // The parser gets the bare name, so it has no folder path to put into its messages.
  read.parsed = formats::ParseSchedule(read.bytes, BaseName(schedule_file));
  if (!read.parsed.ok) {
    read.refusal =
        ContentRefusal("bad_rule", read.parsed.error, read.parsed.line, read.parsed.reason);
    return read;
  }
  // Runs only for a schedule that parsed. A programme not found adds a warning and leaves refusal
  // empty, so the save still goes ahead.
  for (const formats::NamedProgramme& named : formats::ProgrammesNamed(read.parsed.schedule))
    if (!BoardFinds(named.name, formats::FolderOf(schedule_file)))
      read.warnings.push_back(Missing(named.line, named.name));
  return read;
}

std::string Clock(int minutes) {
  char text[16];
  // 75 gives "01:15" and 1439 gives "23:59". The hours are not wrapped, so 1440 gives "24:00".
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

// A rule, or the default line, as the week view draws it: its line, its programme (UTF-8) or
// that it blanks the screen.
nlohmann::json RuleTarget(int line, bool blank, const std::string& programme) {
  nlohmann::json out = {{"line", line}, {"blank", blank}};
  // Absent for a blanking rule, so a client reads "blank" before it looks for a programme.
  if (!blank) out["programme"] = formats::FromCodePage(programme).output;
  return out;
}

// The rules as the week view needs them: for each its weekdays (0 Sunday ... 6 Saturday), its
// window in minutes after midnight and as HH:MM (an end not after the start crosses
// midnight), and its programme or the blank; the default line, or null.
nlohmann::json ScheduleJson(const formats::Schedule& schedule) {
  nlohmann::json rules = nlohmann::json::array();
  for (const formats::Rule& rule : schedule.rules) {
    nlohmann::json days = nlohmann::json::array();
    // Bit d stands for weekday d: a value of 62, bits 1 to 5, gives [1,2,3,4,5], Monday to Friday,
    // and 65, bits 0 and 6, gives [0,6], the weekend.
    for (int d = 0; d < 7; ++d)
      if (rule.days & (1 << d)) days.push_back(d);
    nlohmann::json out = RuleTarget(rule.line, rule.blank, rule.programme);
    out["days"] = days;
    out["start"] = rule.start;
    out["end"] = rule.end;
    // A start of 1320 and an end of 360 give "22:00-06:00", a window that runs into the next day.
    out["window"] = Clock(rule.start) + "-" + Clock(rule.end);
    rules.push_back(out);
  }
  // A default_line of 0 stands for a schedule without a default. The key is sent all the same, as
  // null, and the explicit json(nullptr) gives both arms of the conditional one type.
  const nlohmann::json fallback =
      schedule.default_line > 0
          ? RuleTarget(schedule.default_line, schedule.default_blank, schedule.default_programme)
          : nlohmann::json(nullptr);
  return {{"rules", rules}, {"default", fallback}};
}

}  // namespace

// Works out once which names of the folder belong to the schedule and the alert. The body reads
// config_, since the parameter config has been moved from by then.
FolderFiles::FolderFiles(FolderConfig config, ProtectedFiles protected_files,
                         std::function<void(const std::string&)> log)
    : config_(std::move(config)), protected_(std::move(protected_files)), log_(std::move(log)) {
  for (const std::string* path : {&config_.schedule_file, &config_.alert_file}) {
    if (path->empty()) continue;
    char real[PATH_MAX];
    // Resolves the folder and not the file, which may not exist yet. The comparison is one of
    // text, so config_.folder must already be a real path. With "/srv/c" as the folder, a schedule
    // given as "/srv/c/../c/PLAN" resolves to "/srv/c" and reserves "PLAN"; one in another folder
    // reserves nothing.
    if (realpath(formats::FolderOf(*path).c_str(), real) && config_.folder == real)
      reserved_.insert(BaseName(*path));
  }
}

void FolderFiles::Log(const std::string& line) const {
  // An empty std::function throws when called, so a console without a log is allowed for here.
  if (log_) log_(line);
}

bool FolderFiles::Reserved(const std::string& name) const {
  // The two sources differ: reserved_ holds bare names fixed at construction, while the protected
  // files are asked about the full path on each call.
  return reserved_.count(name) != 0 || protected_.Covers(PathIn(config_.folder, name));
}

bool FolderFiles::Reachable(const std::string& name) const {
  // The order matters: Reserved joins the name to the folder, so a malformed name is turned away
  // before a path is made of it.
  return ValidName(name) && !Reserved(name);
}

Response FolderFiles::Files() const {
  nlohmann::json files = nlohmann::json::array();
  for (const FileEntry& entry : ListFolder(config_.folder)) {
    // The schedule and the alert are not lost to the client: they come back below under their own
    // keys, wherever they lie.
    if (Reserved(entry.name)) continue;
    files.push_back({{"name", entry.name},
                     {"kind", NameOfKind(KindOf(entry.name))},
                     {"size", entry.size},
                     {"mtime", entry.mtime}});
  }
  nlohmann::json out = {{"files", files}};
  for (const auto& [key, path] : {std::pair{"schedule", config_.schedule_file},
                                  {"alert", config_.alert_file},
                                  {"journal", config_.journal_file}}) {
    struct stat st {};
    if (path.empty()) continue;
    // A key that is absent means the file is not configured; a key with null means it is
    // configured but stat could not find it.
    out[key] = stat(path.c_str(), &st) == 0
                   ? nlohmann::json{{"size", st.st_size}, {"mtime", st.st_mtime}}
                   : nlohmann::json(nullptr);
  }
  return JsonResponse(200, out);
}

Response FolderFiles::News(const Request& request, const std::string& name) const {
  // A reserved name gets the same answer as a malformed one.
  if (!Reachable(name)) return BadName();
  const FileKind kind = KindOf(name);
  // News is what remains: any name not of the two special kinds is accepted, so a new FileKind
  // would count as news until it is named here.
  if (kind == FileKind::Programme || kind == FileKind::Settings) return WrongKind("news");
  const std::string path = PathIn(config_.folder, name);
  if (request.method == "GET") return GetText(path);
  if (request.method == "PUT") return PutText(*this, path, request.body, true);
  if (request.method == "DELETE") return Delete(path);
  return NotHere("GET, PUT, DELETE");
}

Response FolderFiles::Programme(const Request& request, const std::string& name) const {
  if (!Reachable(name)) return BadName();
  if (KindOf(name) != FileKind::Programme) return WrongKind("programme");
  const std::string path = PathIn(config_.folder, name);
  if (request.method == "GET") {
    std::string bytes;
    const formats::FileResult read = formats::ReadFile(path, kMaxFile, &bytes);
    return read == formats::FileResult::Ok ? JsonResponse(200, ProgrammeEntries(bytes))
                                           : ReadRefusal(read);
  }
  if (request.method != "PUT") return NotHere("GET, PUT");
  const std::optional<nlohmann::json> list = ParseJson(request.body);
  if (!list || !list->is_array())
    return ErrorResponse(400, "bad_request", "expected a JSON list of news file names",
                         {{"expected", "[\"NEWS.TXT\", ...]"}});
  // Checked before the loop, which bounds the work and keeps the line numbers below well inside an
  // int.
  if (list->empty() || list->size() > kMaxProgramme)
    return ErrorResponse(422, "programme_size", "a programme holds 1 to 1000 news files");
  std::vector<std::string> names;
  for (const nlohmann::json& entry : *list) {
    const int line = static_cast<int>(names.size()) + 1;
    // A programme of the console names files of the board's folder, and only content.
    if (!entry.is_string() || !ValidName(entry.get<std::string>()) ||
        Reserved(entry.get<std::string>()))
      return ContentRefusal("bad_programme",
                            name + ":" + std::to_string(line) + ": bad news file name in the list",
                            line, "bad news file name in the list");
    names.push_back(entry.get<std::string>());
  }
  // A second check, by the programme format's own rules, of names that are each acceptable alone;
  // a line of 0 means no problem was found.
  const formats::ProgrammeProblem problem = formats::CheckProgramme(names);
  if (problem.line > 0)
    return ContentRefusal("bad_programme",
                          name + ":" + std::to_string(problem.line) + ": " + problem.reason,
                          problem.line, problem.reason);
  std::vector<nlohmann::json> warnings;
  // Only names that passed both checks get this far, and a missing one merely warns, so a
  // programme can be saved before its news files.
  for (size_t i = 0; i < names.size(); ++i)
    if (!BoardFinds(names[i], config_.folder))
      warnings.push_back(Missing(static_cast<int>(i) + 1, names[i]));
  return PutBytes(*this, path, formats::ProgrammeBytes(names), warnings);
}

// A settings file as its four numbers; written as the board's 6-byte record.
Response FolderFiles::Settings(const Request& request, const std::string& name) const {
  if (!Reachable(name)) return BadName();
  if (KindOf(name) != FileKind::Settings) return WrongKind("settings");
  const std::string path = PathIn(config_.folder, name);
  if (request.method == "GET") {
    std::string bytes;
    const formats::FileResult read = formats::ReadFile(path, kMaxFile, &bytes);
    if (read != formats::FileResult::Ok) return ReadRefusal(read);
    // Must come before the copy below, which reads kSettingsSize bytes and relies on a file of the
    // wrong size having been turned away here.
    const std::string problem = formats::SettingsFileProblem(bytes);
    if (!problem.empty()) return ContentRefusal("bad_settings", name + ": " + problem, 0, problem);
    uint8_t record[formats::kSettingsSize];
    std::copy_n(bytes.begin(), formats::kSettingsSize, record);
    const formats::SettingsRecord r = formats::DecodeSettings(record);
    return JsonResponse(200, {{"magnification", r.CharSize},
                              {"delay", r.iDelay},
                              {"text_colour", r.FGColor},
                              {"background_colour", r.BGColor}});
  }
  if (request.method != "PUT") return NotHere("GET, PUT");
  const std::optional<nlohmann::json> body = ParseJson(request.body);
  // The order is shared by three places: values[], the width test that treats the first two as
  // signed 16-bit and the last two as unsigned 8-bit, and the record's initialiser.
  const char* const keys[] = {"magnification", "delay", "text_colour", "background_colour"};
  int values[4] = {};
  // The first key that is absent or no integer ends the request; 1.0 counts as a float and is
  // refused, while extra keys are ignored.
  for (int i = 0; i < 4; ++i) {
    if (!body || !body->is_object() || !body->contains(keys[i]) ||
        !(*body)[keys[i]].is_number_integer())
      return ErrorResponse(400, "bad_request",
                           "expected {\"magnification\", \"delay\", \"text_colour\", "
                           "\"background_colour\"} as whole numbers",
                           {{"expected", R"({"magnification", "delay", "text_colour", )"
                                         R"("background_colour"} as whole numbers)"}});
    const int64_t v = (*body)[keys[i]].get<int64_t>();
    // Outside a field's width the record would hold another number than the one asked for.
    const bool fits = i < 2 ? v >= INT16_MIN && v <= INT16_MAX : v >= 0 && v <= UINT8_MAX;
    if (!fits)
      return ContentRefusal(
          "bad_settings",
          name + ": " + keys[i] + " " + std::to_string(v) + " does not fit the record", 0,
          std::string(keys[i]) + " " + std::to_string(v) + " does not fit the record",
          {{"field", keys[i]}, {"value", v}});
    values[i] = static_cast<int>(v);
  }
  const formats::SettingsRecord r{static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                                  static_cast<uint8_t>(values[2]), static_cast<uint8_t>(values[3])};
  uint8_t record[formats::kSettingsSize];
  formats::EncodeSettings(r, record);
  // Built with an explicit length because the record may contain zero bytes, at which a plain C
  // string would end.
  const std::string bytes(reinterpret_cast<const char*>(record), sizeof record);
  // The same check a GET applies, run on the encoded bytes, so that a record GET would refuse is
  // not saved.
  const std::string problem = formats::SettingsFileProblem(bytes);
  if (!problem.empty()) return ContentRefusal("bad_settings", name + ": " + problem, 0, problem);
  return PutBytes(*this, path, bytes);
}

Response FolderFiles::Schedule(const Request& request) const {
  if (config_.schedule_file.empty())
    return ErrorResponse(404, "no_schedule", "the board runs without a schedule file");
  // Being configured as the schedule does not lift protection: a protected path is neither read
  // nor written here.
  if (protected_.Covers(config_.schedule_file)) return NotContent();
  // Sent without parsing, so a schedule the board would refuse can still be fetched and mended.
  if (request.method == "GET") return GetText(config_.schedule_file);
  if (request.method != "PUT") return NotHere("GET, PUT");
  const ScheduleRead read = ReadScheduleText(request.body, config_.schedule_file);
  // Returns before the write, so the schedule on disk stays in force when the new text is refused.
  if (read.refusal) return *read.refusal;
  return PutBytes(*this, config_.schedule_file, read.bytes, read.warnings);
}

Response FolderFiles::ScheduleCheck(const Request& request) const {
  if (config_.schedule_file.empty())
    return ErrorResponse(404, "no_schedule", "the board runs without a schedule file");
  // The configured path serves only to name the file in messages and to look for programmes beside
  // it; the text comes from the request.
  const ScheduleRead read = ReadScheduleText(request.body, config_.schedule_file);
  if (read.refusal) return *read.refusal;
  nlohmann::json answer = ScheduleJson(read.parsed.schedule);
  if (!read.warnings.empty()) answer["warnings"] = read.warnings;
  return JsonResponse(200, answer);
}

Response FolderFiles::Alert(const Request& request) const {
  if (config_.alert_file.empty())
    return ErrorResponse(404, "no_alert", "the board runs without an alert file");
  if (protected_.Covers(config_.alert_file)) return NotContent();
  if (request.method == "GET") {
    Response r = GetText(config_.alert_file);
    // A missing alert file is the normal state of having no alert, so it reads as empty text with
    // 200. Other read failures pass through unchanged.
    return r.status == 404 ? Response{200, "text/plain; charset=utf-8", "", {}, {}} : r;
  }
  if (request.method == "PUT") return PutText(*this, config_.alert_file, request.body, true);
  if (request.method == "DELETE") {
    const Response r = Delete(config_.alert_file);
    // Deleting an alert that is already gone succeeds, so a repeated request gets the same answer
    // as the first.
    return r.status == 404 ? JsonResponse(200, {{"ok", true}}) : r;
  }
  return NotHere("GET, PUT, DELETE");
}

}  // namespace remote::web
