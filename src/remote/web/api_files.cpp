// The board console's routes of the board's folder: its content files (folder_files.h, over
// the board's folder, its schedule and its alert) and the previews.
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "remote/web/console_impl.h"

namespace remote::web {
namespace {

Response NoFolder(const std::string& folder) {
  return ErrorResponse(503, "no_board_folder", "the board's folder is gone: " + folder,
                       {{"folder", folder}});
}

}  // namespace

std::optional<FolderFiles> WebConsole::Impl::FilesNow() const {
  char real[PATH_MAX];
  if (!realpath(config.board_folder.c_str(), real)) return std::nullopt;
  return std::optional<FolderFiles>(
      std::in_place,
      FolderConfig{real, config.schedule_file, config.alert_file, config.journal_file},
      protected_files, [this](const std::string& line) { Log(line); });
}

template <typename Serve>
Response WebConsole::Impl::WithFiles(const Serve& serve) const {
  const std::optional<FolderFiles> files = FilesNow();
  return files ? serve(*files) : NoFolder(config.board_folder);
}

bool WebConsole::Impl::Reserved(const std::string& name) const {
  const std::optional<FolderFiles> files = FilesNow();
  return files && files->Reserved(name);
}

void WebConsole::Impl::GuardFiles() {
  for (const std::string* path : {&config.users_file, &config.cert_file, &config.key_file})
    protected_files.Add(*path);
  protected_files.AddJournal(config.journal_file);
  protected_files.AddFleetCredentials(config.mqtt_auth_file);
}

Response WebConsole::Impl::Files() const {
  return WithFiles([](const FolderFiles& f) { return f.Files(); });
}
Response WebConsole::Impl::News(const Request& request, const std::string& name) {
  return WithFiles([&](const FolderFiles& f) { return f.News(request, name); });
}
Response WebConsole::Impl::Programme(const Request& request, const std::string& name) {
  return WithFiles([&](const FolderFiles& f) { return f.Programme(request, name); });
}
Response WebConsole::Impl::Settings(const Request& request, const std::string& name) {
  return WithFiles([&](const FolderFiles& f) { return f.Settings(request, name); });
}
Response WebConsole::Impl::Schedule(const Request& request) {
  return WithFiles([&](const FolderFiles& f) { return f.Schedule(request); });
}
Response WebConsole::Impl::ScheduleCheck(const Request& request) const {
  return WithFiles([&](const FolderFiles& f) { return f.ScheduleCheck(request); });
}
Response WebConsole::Impl::Alert(const Request& request) {
  return WithFiles([&](const FolderFiles& f) { return f.Alert(request); });
}

// The text's pages as the board would show them, kept for the session; the answer says how
// many there are and how long the file stands at the board's page time.
Response WebConsole::Impl::Preview(const Request& request, const Caller& caller) {
  if (!config.preview) return ErrorResponse(501, "no_preview_here", "this board offers no preview");
  const std::optional<BoardStatus> status = link.Latest().status;
  PreviewNames names;
  if (Response refusal; !PreviewNamesOf(request, status ? status->programme : "", &names, &refusal))
    return refusal;
  return previews.Make(request, caller.token, status ? status->settings.page_time : 0,
                       [&](const std::string& text, PreviewPages* pages, std::string* why) {
                         return config.preview(text, names, pages, why);
                       });
}

Response WebConsole::Impl::PreviewPicture(const Request& request, const Caller& caller) {
  return previews.Picture(request, caller.token);
}

}  // namespace remote::web
