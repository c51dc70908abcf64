/*
 * Builds a list of files as their paths are added and answers whether a given path is one of them.
 * Each entry keeps the path as given and a resolved one, fixed when it is added. Covers compares
 * names first, then device and inode, looked up afresh on each call, so a file replaced after Add
 * is still recognised.
 */
#include "remote/web/protected_files.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "remote/fleet/fleet_config.h"
#include "remote/web/journal.h"

namespace remote::web {
namespace {

// The folder part's real path and the name; the path as it stands when the folder is missing.
std::string Absolute(const std::string& path) {
  // For "/x" the folder is "/" and not an empty string, since slash == 0 adds one character; for
  // "x" it is ".".
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path.substr(0, slash + (slash == 0));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return path;
  const std::string base(real);
  return base == "/" ? "/" + name : base + "/" + name;
}

}  // namespace

void ProtectedFiles::Add(const std::string& path) {
  if (path.empty()) return;
  files_.push_back({path, Absolute(path)});
  // A link's target is the file the board reads: protected by its own name too.
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) && files_.back().absolute != real)
    files_.push_back({path, real});
}

void ProtectedFiles::AddJournal(const std::string& path) {
  if (path.empty()) return;
  Add(path);
  for (int n = 1; n <= kJournalKeep; ++n) Add(RotatedJournal(path, n));
}

void ProtectedFiles::AddFleetCredentials(const std::string& auth_path) {
  if (auth_path.empty()) return;
  Add(auth_path);
  std::string error;
  const std::optional<fleet::Credentials> c = fleet::LoadCredentials(auth_path, &error);
  // The credentials file's own path is already added here, so a failed load loses only the files
  // it names.
  if (!c) return;
  for (const std::string* named : {&c->certfile, &c->keyfile, &c->cafile}) Add(*named);
}

bool ProtectedFiles::Covers(const std::string& path) const {
  struct stat candidate {};
  const bool exists = lstat(path.c_str(), &candidate) == 0;
  for (const File& file : files_) {
    if (file.absolute == path) return true;
    struct stat st {};
    // A missing candidate has no inode, so it can match by name alone.
    if (exists && stat(file.given.c_str(), &st) == 0 && st.st_dev == candidate.st_dev &&
        st.st_ino == candidate.st_ino)
      return true;
  }
  return false;
}

}  // namespace remote::web
