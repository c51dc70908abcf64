// The content folder of a fleet (content.h).
#include "remote/fleet_console/content.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "remote/fleet_console/publish.h"
#include "remote/fleet_console/tree.h"
#include "remote/web/names.h"

namespace remote::fleet_console {
namespace {

// Finds a folder's published content and its draft on disk from the folder's name, and lists the
// folders with their state. Check decides whether a name may be used; the other lookups join the
// name to dir_ untested, so a name from a request goes through Check first. Draft copies the
// published tree on first use, and Folders compares the two trees to tell whether a draft has
// changes.
std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ContentRoot::ContentRoot(std::string dir)
    : dir_(std::move(dir)), changes_(std::make_shared<std::mutex>()) {}

std::optional<ContentRoot> ContentRoot::Open(const std::string& dir, std::string* error) {
  const std::string real = RealPath(dir);
  if (real.empty() || !IsFolder(real)) {
    *error = dir + ": no such folder";
    return std::nullopt;
  }
  // The resolved path is kept, not dir as given: Check compares real paths with dir_ as text, so a
  // DIR reached through a link would otherwise have its folders refused.
  return ContentRoot(real);
}

FolderRefusal ContentRoot::Check(const std::string& name) const {
  if (!web::ValidName(name)) return FolderRefusal::BadName;
  const std::string path = dir_ + "/" + name;
  struct stat st {};
  // lstat describes the entry itself, so st can tell a link from a folder; a link whose target is
  // gone gets past this and is refused by the real path test.
  if (::lstat(path.c_str(), &st) != 0) return FolderRefusal::NoSuchFolder;
  // A plain folder of DIR, or the link a publish made to one of the folder's own releases:
  // anything else (a link to /etc, to another folder, to a draft) is no folder of the fleet's.
  const std::string real = RealPath(path);
  if (real.empty() || !IsFolder(real)) return FolderRefusal::NoSuchFolder;
  const std::string releases = dir_ + "/.releases/" + name + "/";
  if (real == path && S_ISDIR(st.st_mode)) return FolderRefusal::None;
  // With DIR /srv/c, hall-1 may resolve to /srv/c/.releases/hall-1/R1, but not to R1/news below
  // it, which has a further slash. The slash ending the prefix keeps hall-10's releases from
  // matching hall-1.
  if (S_ISLNK(st.st_mode) && real.starts_with(releases) &&
      real.find('/', releases.size()) == std::string::npos)
    return FolderRefusal::None;
  return FolderRefusal::LeadsOut;
}

std::string ContentRoot::ReleaseOf(const std::string& name) const {
  char target[PATH_MAX];
  const ssize_t n = ::readlink((dir_ + "/" + name).c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  // readlink ends its text with no null byte, so the length it returned bounds the string. On a
  // plain folder it fails, which gives the empty release.
  const std::string text(target, static_cast<size_t>(n));
  const std::string prefix = ".releases/" + name + "/";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : std::string();
}

std::string ContentRoot::Published(const std::string& name) const {
  return RealPath(dir_ + "/" + name);
}

// Call with Changes() held, as ContentApi::Draft does: two calls at once for one folder would
// build in the same temporary folder.
std::string ContentRoot::Draft(const std::string& name, std::string* error) const {
  const std::string drafts = dir_ + "/.drafts";
  std::string draft = drafts + "/" + name;
  if (IsFolder(draft)) return draft;
  if (::mkdir(drafts.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = drafts + ": cannot make the folder";
    return {};
  }
  // Made beside its place and renamed into it: a crash leaves no half draft that editors
  // would take for the published content.
  const std::string making = drafts + "/." + name + ".new";
  // Clears what an interrupted copy left, so that the new copy starts from nothing.
  RemoveTree(making);
  int error_number = 0;
  if (!CopyTree(Published(name), making, error, &error_number, kReleaseMark) ||
      ::rename(making.c_str(), draft.c_str()) != 0) {
    // A failed copy's own reason is kept; a failed rename sets none, so it gets this one.
    if (error->empty()) *error = draft + ": cannot make the draft";
    RemoveTree(making);
    return {};
  }
  return draft;
}

std::vector<ContentFolder> ContentRoot::Folders() const {
  std::vector<ContentFolder> folders;
  DIR* dir = ::opendir(dir_.c_str());
  if (!dir) return folders;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (Check(name) != FolderRefusal::None) continue;
    ContentFolder folder{name, ReleaseOf(name), false, false};
    const std::string draft = dir_ + "/.drafts/" + name;
    folder.draft = IsFolder(draft);
    folder.changed = folder.draft && !SameTree(draft, Published(name), kReleaseMark);
    folders.push_back(std::move(folder));
  }
  ::closedir(dir);
  std::sort(folders.begin(), folders.end(),
            [](const ContentFolder& a, const ContentFolder& b) { return a.name < b.name; });
  return folders;
}

}  // namespace remote::fleet_console
