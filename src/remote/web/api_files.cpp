// The board console's routes of the board's folder: its content files (folder_files.h, over
// the board's folder, its schedule and its alert), the journal and the previews.
#include "formats/board_files.h"
#include "remote/web/console_impl.h"
#include "remote/web/journal.h"
#include "remote/web/names.h"

#include <algorithm>
#include <cstdlib>

namespace remote::web {
namespace {

constexpr size_t kJournalLimit = 1000;
constexpr size_t kMaxPreviews = 50;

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
Response WebConsole::Impl::Alert(const Request& request) { return files->Alert(request); }

Response WebConsole::Impl::Journal(const Request& request) const {
  if (config.journal_file.empty())
    return ErrorResponse(404, "no_journal", "the board keeps no journal");
  std::string since;
  if (const auto it = request.query.find("since"); it != request.query.end()) {
    const std::optional<std::string> decoded = PercentDecode(it->second);
    if (!decoded || (!decoded->empty() && !ValidJournalTime(*decoded)))
      return ErrorResponse(400, "bad_since", "since must be YYYY-MM-DD HH:MM:SS");
    since = *decoded;
  }
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& line :
       ReadJournal(config.journal_file, kJournalKeep, since, kJournalLimit))
    entries.push_back(nlohmann::json::parse(line, nullptr, false));
  return JsonResponse(200, entries);
}

// The text's pages as the board would show them, kept for the session; the answer says how
// many there are and how long the file stands at the board's page time.
Response WebConsole::Impl::Preview(const Request& request, const Caller& caller) {
  if (!config.preview) return ErrorResponse(501, "no_preview_here", "this board offers no preview");
  const text::Outcome encoded = formats::ToCodePage(request.body, true);
  if (!encoded.ok) return TextRefusal(encoded.error, "cannot_encode");
  PreviewPages pages;
  std::string error;
  if (!config.preview(encoded.output, &pages, &error))
    return ErrorResponse(500, "preview_failed", "no preview: " + error, {{"reason", error}});
  const std::optional<BoardStatus> status = link.Latest().status;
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
