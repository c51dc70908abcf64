// The fleet console's routes of its content (content_api.h).
#include "remote/fleet_console/content_api.h"

#include <nlohmann/json.hpp>

#include "remote/fleet_console/publish.h"
#include "remote/web/folder_files.h"
#include "remote/web/reply.h"

namespace remote::fleet_console {

using web::ErrorResponse;
using web::JsonResponse;
using web::Response;

// Answers the content requests by turning a folder's name into a checked folder, then handing the
// work to the draft's file routes or to the publish. Draft and Publish both start with Refusal
// over ContentRoot::Check, so no path is built from a name that failed it. Edits go to the draft,
// and the boards' copy changes through Publish. The caller gives BoardsOf, which names the boards
// a folder reaches.
ContentApi::ContentApi(ContentRoot root, web::ProtectedFiles protected_files,
                       std::function<void(const std::string&)> log)
    : root_(std::move(root)), protected_(std::move(protected_files)), log_(std::move(log)) {}

void ContentApi::Log(const std::string& line) const {
  // An unset log is allowed; calling an empty std::function would throw.
  if (log_) log_(line);
}

Response ContentApi::Refusal(FolderRefusal refusal, const std::string& folder) {
  switch (refusal) {
    // Status 0 is no HTTP answer but the sign to go on: callers test r.status and return the
    // response when it is not zero.
    case FolderRefusal::None: return Response{0, "", "", {}, {}};
    case FolderRefusal::BadName: return ErrorResponse(400, "bad_folder_name", "bad folder name");
    case FolderRefusal::NoSuchFolder:
      return ErrorResponse(404, "no_such_folder", "no such content folder: " + folder,
                           {{"folder", folder}});
    case FolderRefusal::LeadsOut:
      return ErrorResponse(403, "folder_leads_out",
                           folder + " is a link that leads out of the content folder",
                           {{"folder", folder}});
  }
  // Reached just for a value outside the enum; it refuses, so an unknown result never counts as a
  // pass.
  return ErrorResponse(400, "bad_folder_name", "bad folder name");
}

Response ContentApi::List(const BoardsOf& boards_of) const {
  nlohmann::json folders = nlohmann::json::array();
  for (const ContentFolder& folder : root_.Folders())
    folders.push_back(
        {{"name", folder.name},
         {"release",
          folder.release.empty() ? nlohmann::json(nullptr) : nlohmann::json(folder.release)},
         {"draft", folder.draft},
         {"changed", folder.changed},
         {"boards", boards_of ? boards_of(folder.name) : std::vector<std::string>{}}});
  return JsonResponse(200, {{"folders", folders}});
}

Response ContentApi::Draft(const web::Request& request,
                           const std::vector<std::string>& parts) const {
  if (parts.size() < 2 || parts.size() > 3)
    return ErrorResponse(404, "no_such_path", "no such path");
  const std::string& folder = parts[0];
  if (Response r = Refusal(root_.Check(folder), folder); r.status) return r;
  // Held until the answer is made, so making the draft and the read or write in it are one step to
  // whoever else takes this lock.
  std::lock_guard<std::mutex> lock(root_.Changes());
  std::string error;
  const std::string draft = root_.Draft(folder, &error);
  if (draft.empty()) {
    Log("content: " + error);
    return ErrorResponse(500, "no_draft", "cannot make the draft: " + error, {{"reason", error}});
  }
  // Built anew for each request with the draft as its folder, so the board console's handlers work
  // on the draft and not on the release in use.
  const web::FolderFiles files(web::FolderConfig{draft, draft + "/" + kScheduleName, "", ""},
                               protected_, log_);
  const std::string& what = parts[1];
  if (parts.size() == 2) {
    if (what == "files") return files.Files();
    if (what == "schedule") return files.Schedule(request);
    // One part despite its slash: the route passes "schedule/check" whole, so it belongs with the
    // two-part paths.
    if (what == "schedule/check") return files.ScheduleCheck(request);
  } else {
    if (what == "news") return files.News(request, parts[2]);
    if (what == "programmes") return files.Programme(request, parts[2]);
    if (what == "settings") return files.Settings(request, parts[2]);
  }
  return ErrorResponse(404, "no_such_path", "no such path");
}

Response ContentApi::Publish(const std::string& folder, const BoardsOf& boards_of) const {
  if (Response r = Refusal(root_.Check(folder), folder); r.status) return r;
  // The namespace is spelled out because the member Publish would otherwise hide the free
  // function.
  const Published published = fleet_console::Publish(root_, folder);
  if (!published.ok) {
    Log("content: cannot publish " + folder + ": " + published.error);
    return ErrorResponse(500, "publish_failed", "cannot publish: " + published.error,
                         {{"folder", folder}, {"reason", published.error}});
  }
  if (!published.note.empty()) Log("content: " + published.note);
  if (!published.unchanged) Log("content: published " + folder + " as " + published.release);
  // An unchanged publish is a success too: it answers 200 with the release and skips the log line
  // of a new one.
  return JsonResponse(200,
                      {{"release", published.release},
                       {"unchanged", published.unchanged},
                       {"boards", boards_of ? boards_of(folder) : std::vector<std::string>{}}});
}

}  // namespace remote::fleet_console
