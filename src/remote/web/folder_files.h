// The routes of one content folder: its files list, news, programmes, settings, the schedule
// and the alert. The board's console serves them over the board's own folder; the fleet's
// console over each draft folder of its content. Each file written is first read back by the
// board's own reader (formats/): what the board would refuse is refused here, with its line and
// reason, and the file stays as it was. Names reach the file system only after ValidName, and
// never a protected file.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "remote/web/http.h"
#include "remote/web/protected_files.h"

namespace remote::web {

struct FolderConfig {
  std::string folder;  // the folder's real path
  // Empty: not offered. Each may lie outside the folder; in it, only its own route reaches it.
  std::string schedule_file, alert_file;
  std::string journal_file;  // only listed (its size and time) beside the files
};

class FolderFiles {
 public:
  FolderFiles(FolderConfig config, ProtectedFiles protected_files,
              std::function<void(const std::string&)> log);

  const FolderConfig& Config() const { return config_; }
  // True for a name of the folder that no file route may reach: the schedule and the alert
  // (their own routes reach them) and every protected file.
  bool Reserved(const std::string& name) const;
  // True for a name a file route may take: valid and not reserved.
  bool Reachable(const std::string& name) const;

  Response Files() const;
  Response News(const Request& request, const std::string& name) const;
  Response Programme(const Request& request, const std::string& name) const;
  Response Settings(const Request& request, const std::string& name) const;
  Response Schedule(const Request& request) const;
  // The schedule text read by the board's reader, nothing written: the rules for a week view,
  // or the refusal a save would answer.
  Response ScheduleCheck(const Request& request) const;
  Response Alert(const Request& request) const;

  void Log(const std::string& line) const;

 private:
  FolderConfig config_;
  ProtectedFiles protected_;
  std::set<std::string> reserved_;  // names in the folder that only their own routes reach
  std::function<void(const std::string&)> log_;
};

}  // namespace remote::web
