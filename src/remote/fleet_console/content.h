// The content folder of a fleet (--content DIR): one folder per board or group that the boards'
// kovane-sync pulls from (DIR/hall-1/, DIR/lobby/), edited through drafts and published whole.
//
//   DIR/hall-1                -> .releases/hall-1/NAME   what the boards pull (a link)
//   DIR/.releases/hall-1/NAME    each published copy, the newest few kept for rollback
//   DIR/.drafts/hall-1/          the editors' copy; made from the published one at first use
//
// The rsync daemon's module serves DIR with `exclude = /.*`: drafts, releases and the links
// being made are never served, and a pull reads one release from its start to its end (the
// daemon changes into the folder when the pull starts; a publish only points the link at
// another release).
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace remote::fleet_console {

struct ContentFolder {
  std::string name;      // "hall-1"
  std::string release;   // the release the link points at; empty: a plain folder, never published
  bool draft = false;    // an editors' copy exists
  bool changed = false;  // the draft differs from what is published
};

// Why a folder's name was refused.
enum class FolderRefusal { None, BadName, NoSuchFolder, LeadsOut };

class ContentRoot {
 public:
  // DIR as given; false with the reason when it is no folder.
  static std::optional<ContentRoot> Open(const std::string& dir, std::string* error);

  const std::string& Dir() const { return dir_; }
  // The folders the boards pull, by name.
  std::vector<ContentFolder> Folders() const;
  // A folder named by a request: one path component that passes the console's name check, a
  // folder of DIR or a link to one whose real path lies within DIR.
  FolderRefusal Check(const std::string& name) const;
  // The folder's draft, made from its published content when there is none yet (a whole copy
  // put in place by one rename); empty with the reason when it cannot be made.
  std::string Draft(const std::string& name, std::string* error) const;
  // The published folder's real path (the release in use).
  std::string Published(const std::string& name) const;
  // The release the folder's link points at; empty for a plain folder.
  std::string ReleaseOf(const std::string& name) const;

  // Held by every change of a draft and by a publish, so that a publish copies no half-made
  // set of edits and two publishes of one folder never cross.
  std::mutex& Changes() const { return *changes_; }

 private:
  explicit ContentRoot(std::string dir);
  std::string dir_;  // real path
  std::shared_ptr<std::mutex> changes_;
};

}  // namespace remote::fleet_console
