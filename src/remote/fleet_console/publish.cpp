// Publishing a folder's draft (publish.h). The steps, each of which leaves the folder whole:
// the draft copied to DIR/.releases/FOLDER/.partial-NAME, flushed to disk, renamed to NAME;
// a link DIR/.FOLDER.new -> .releases/FOLDER/NAME renamed over DIR/FOLDER. A folder that is
// still a plain folder (a site's content before its first publish) is exchanged with the link
// in one renameat2(RENAME_EXCHANGE), and kept as a release of its own.
#include "remote/fleet_console/publish.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "formats/board_files.h"
#include "remote/fleet_console/tree.h"

namespace remote::fleet_console {
namespace {

// A release's name: its UTC time to the nanosecond, as the boards' kovane-sync names theirs,
// so that names sort by age.
std::string Stamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  ::gmtime_r(&now.tv_sec, &utc);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%09ldZ", now.tv_nsec);
  return text;
}

// A stamp after the given one (two taken in a row may fall in one tick of a coarse clock).
std::string StampAfter(const std::string& before) {
  std::string stamp = Stamp();
  while (stamp <= before) stamp = Stamp();
  return stamp;
}

Published Failed(const std::string& what, int error_number) {
  Published p;
  p.error = what + ": " + std::strerror(error_number);
  p.error_number = error_number;
  return p;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The rename made durable: the folder that holds it flushed.
void SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The whole file system of a new release, as kovane-sync does with `sync -f`: one call in
// place of one fsync for each file.
bool SyncAll(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What an interrupted publish left, and the releases beyond the newest kReleasesKept; never
// the one in use. A pull that began on a release removed here fails as a whole, and the
// board's next pull takes the newest.
void Prune(const std::string& releases, const std::string& in_use) {
  if (DIR* dir = ::opendir(releases.c_str())) {
    std::vector<std::string> partial;
    while (const dirent* entry = ::readdir(dir))
      if (std::strncmp(entry->d_name, ".partial-", 9) == 0) partial.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : partial) RemoveTree(releases + "/" + name);
  }
  std::vector<std::string> names = Entries(releases);
  const size_t keep = static_cast<size_t>(kReleasesKept);
  for (size_t i = 0; i + keep < names.size(); ++i)
    if (names[i] != in_use) RemoveTree(releases + "/" + names[i]);
}

}  // namespace

Published Publish(const ContentRoot& root, const std::string& folder) {
  std::lock_guard<std::mutex> lock(root.Changes());
  std::string error;
  const std::string draft = root.Draft(folder, &error);
  if (draft.empty()) return Failed(error, EIO);
  const std::string place = root.Dir() + "/" + folder;
  if (SameTree(draft, root.Published(folder), kReleaseMark)) {
    Published p;
    p.ok = true;
    p.unchanged = true;
    p.release = root.ReleaseOf(folder);
    return p;
  }
  const std::string releases = root.Dir() + "/.releases/" + folder;
  for (const std::string& path : {root.Dir() + "/.releases", releases})
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return Failed(path, errno);
  const bool first = !IsLink(place);
  const std::string before = first ? Stamp() : std::string();
  const std::string name = StampAfter(before);

  const std::string partial = releases + "/.partial-" + name;
  const std::string release = releases + "/" + name;
  int error_number = 0;
  if (!CopyTree(draft, partial, &error, &error_number, kReleaseMark) ||
      !formats::WriteFileAtomic(partial + "/" + kReleaseMark, name + "\n", 0644, &error, false,
                                &error_number) ||
      !SyncAll(partial) || ::rename(partial.c_str(), release.c_str()) != 0) {
    const int e = error_number ? error_number : errno;
    RemoveTree(partial);
    return Failed(error.empty() ? partial : error, e);
  }
  const std::string link = root.Dir() + "/." + folder + ".new";
  ::unlink(link.c_str());
  const std::string target = ".releases/" + folder + "/" + name;
  const bool switched =
      ::symlink(target.c_str(), link.c_str()) == 0 &&
      (first ? ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE)
             : ::rename(link.c_str(), place.c_str())) == 0;
  if (!switched) {
    const int e = errno;
    ::unlink(link.c_str());
    RemoveTree(release);
    return Failed(place, e);
  }
  // The plain folder the link took the place of, now at the link's name: the first release.
  Published p;
  if (first && ::rename(link.c_str(), (releases + "/" + before).c_str()) != 0)
    p.note = place + ": the folder before the first publish stays at " + link;
  SyncFolder(root.Dir());
  Prune(releases, name);
  p.ok = true;
  p.release = name;
  return p;
}

}  // namespace remote::fleet_console
