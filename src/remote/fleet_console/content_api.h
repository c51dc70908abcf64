// The fleet console's routes of its content: the folders, each folder's draft through the
// board console's own file routes (folder_files.h), and the publish. The console's route table
// says who may call each; these handlers check the folder a path names.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "remote/fleet_console/content.h"
#include "remote/web/http.h"
#include "remote/web/protected_files.h"

namespace remote::fleet_console {

// The boards that take a folder: the board of that id, or the boards of the group of that name.
using BoardsOf = std::function<std::vector<std::string>(const std::string& folder)>;

// A folder's schedule: the file its boards are given with --schedule (current/SCHEDULE.TXT).
constexpr const char* kScheduleName = "SCHEDULE.TXT";

class ContentApi {
 public:
  ContentApi(ContentRoot root, web::ProtectedFiles protected_files,
             std::function<void(const std::string&)> log);

  // GET /api/content: {"folders": [{"name", "release", "draft", "changed", "boards"}]}.
  web::Response List(const BoardsOf& boards_of) const;
  // GET, PUT, DELETE /api/content/FOLDER/files, news/NAME, programmes/NAME, settings/NAME,
  // schedule: the board console's answers over the folder's draft. parts are the request
  // path's parts after "content" (percent-decoded).
  web::Response Draft(const web::Request& request, const std::vector<std::string>& parts) const;
  // The refusal of a folder a request names; status 0 when it is a folder of the content.
  web::Response Refused(const std::string& folder) const {
    return Refusal(root_.Check(folder), folder);
  }
  // POST /api/content/FOLDER/publish: {"release", "unchanged", "boards"}.
  web::Response Publish(const std::string& folder, const BoardsOf& boards_of) const;

 private:
  // The refusal of a folder's name; status 0 when it is a folder of the content.
  static web::Response Refusal(FolderRefusal refusal, const std::string& folder);
  void Log(const std::string& line) const;

  ContentRoot root_;
  web::ProtectedFiles protected_;
  std::function<void(const std::string&)> log_;
};

}  // namespace remote::fleet_console
