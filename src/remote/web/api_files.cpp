// The board console's routes of the board's folder: its content files (folder_files.h, over
// the board's folder, its schedule and its alert) and the previews.
#include "formats/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/names.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace remote::web {
namespace {

constexpr size_t kMaxPreviews = 50;

// A news text previewed without a name: "new news" in the board's letters.
constexpr const char* kUnnamedNews = "TIN-MOI.TXT";
// The programme a preview names when the board's is not one name of the folder's kind.
constexpr const char* kUnnamedProgramme = "XEM-TRUOC.CT";

// The last part of a path.
std::string LastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the preview's control board names: ?name=NEWS (a news file's name) or ?alert=1 for the
// alert, and the programme the board runs, so that each page stands as the board will show it.
bool PreviewNamesOf(const Request& request, const std::optional<BoardStatus>& status,
                    PreviewNames* names, Response* refusal) {
  names->alert = request.query.count("alert") != 0;
  names->news = names->alert ? "" : kUnnamedNews;
  if (const auto it = request.query.find("name"); it != request.query.end() && !names->alert) {
    const std::optional<std::string> name = PercentDecode(it->second);
    if (!name || !ValidName(*name)) {
      *refusal = ErrorResponse(400, "bad_file_name", "not a valid file name");
      return false;
    }
    const FileKind kind = KindOf(*name);
    if (kind == FileKind::Programme || kind == FileKind::Settings) {
      *refusal = ErrorResponse(400, "wrong_kind", "not a news file's name", {{"expected", "news"}});
      return false;
    }
    names->news = *name;
  }
  const std::string programme = status ? LastPart(status->programme) : std::string();
  names->programme = ValidName(programme) && KindOf(programme) == FileKind::Programme
                         ? programme
                         : kUnnamedProgramme;
  return true;
}

}  // namespace

bool WebConsole::Impl::Reserved(const std::string& name) const { return files->Reserved(name); }

void WebConsole::Impl::GuardFiles() {
  for (const std::string* path : {&config.users_file, &config.cert_file, &config.key_file})
    protected_files.Add(*path);
  protected_files.AddJournal(config.journal_file);
  protected_files.AddFleetCredentials(config.mqtt_auth_file);
  files.emplace(FolderConfig{config.board_folder, config.schedule_file, config.alert_file,
                             config.journal_file},
                protected_files, [this](const std::string& line) { Log(line); });
}

Response WebConsole::Impl::Files() const { return files->Files(); }
Response WebConsole::Impl::News(const Request& request, const std::string& name) {
  return files->News(request, name);
}
Response WebConsole::Impl::Programme(const Request& request, const std::string& name) {
  return files->Programme(request, name);
}
Response WebConsole::Impl::Settings(const Request& request, const std::string& name) {
  return files->Settings(request, name);
}
Response WebConsole::Impl::Schedule(const Request& request) { return files->Schedule(request); }
Response WebConsole::Impl::ScheduleCheck(const Request& request) const {
  return files->ScheduleCheck(request);
}
Response WebConsole::Impl::Alert(const Request& request) { return files->Alert(request); }

// The text's pages as the board would show them, kept for the session; the answer says how
// many there are and how long the file stands at the board's page time.
Response WebConsole::Impl::Preview(const Request& request, const Caller& caller) {
  if (!config.preview) return ErrorResponse(501, "no_preview_here", "this board offers no preview");
  const std::optional<BoardStatus> status = link.Latest().status;
  PreviewNames names;
  if (Response refusal; !PreviewNamesOf(request, status, &names, &refusal)) return refusal;
  const text::Outcome encoded = formats::ToCodePage(request.body, true);
  if (!encoded.ok) return TextRefusal(encoded.error, "cannot_encode");
  PreviewPages pages;
  std::string error;
  if (!config.preview(encoded.output, names, &pages, &error))
    return ErrorResponse(500, "preview_failed", "no preview: " + error, {{"reason", error}});
  const int page_time = status ? std::max(status->settings.page_time, 0) : 0;
  // A page stands its page time and the tick at which the countdown reaches 0.
  nlohmann::json answer = {{"pages", pages.count},
                           {"kept", pages.pngs.size()},
                           {"page_time", page_time},
                           {"seconds", pages.count * (page_time + 1) / 10.0},
                           {"complete", pages.complete}};
  std::lock_guard<std::mutex> lock(preview_mutex);
  if (previews.size() >= kMaxPreviews) previews.clear();
  previews[caller.token] = std::move(pages);
  return JsonResponse(200, answer);
}

// One page of the session's latest preview: ?page=N from 1 (the first without it).
Response WebConsole::Impl::PreviewPicture(const Request& request, const Caller& caller) {
  long page = 1;
  if (const auto it = request.query.find("page"); it != request.query.end()) {
    char* end = nullptr;
    page = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0' || page < 1)
      return ErrorResponse(400, "bad_request", "page must be a whole number from 1",
                           {{"expected", "page=1, 2, ..."}});
  }
  std::lock_guard<std::mutex> lock(preview_mutex);
  const auto it = previews.find(caller.token);
  if (it == previews.end())
    return ErrorResponse(404, "no_preview_yet", "no preview made in this session");
  const PreviewPages& pages = it->second;
  if (static_cast<size_t>(page) > pages.pngs.size())
    return ErrorResponse(404, "no_such_page",
                         "the preview has no page " + std::to_string(page) + " (it keeps " +
                             std::to_string(pages.pngs.size()) + " of " +
                             std::to_string(pages.count) + ")",
                         {{"page", page}, {"pages", pages.count}, {"kept", pages.pngs.size()}});
  return Response{200, "image/png", pages.pngs[static_cast<size_t>(page) - 1], {}, {}};
}

}  // namespace remote::web
