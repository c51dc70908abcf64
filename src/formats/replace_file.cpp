#include "formats/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace formats {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // a write that takes nothing: the disk took no more
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// mkstemp's six characters.
bool IsTempSuffix(const char* s) {
  size_t n = 0;
  for (; s[n]; ++n)
    if (!std::isalnum(static_cast<unsigned char>(s[n]))) return false;
  return n == 6;
}

// A save cut short (the process killed between making its temporary file and renaming it)
// leaves ".BASE.XXXXXX" behind. Each save holds a lock on its own temporary file while it
// writes, so one that is not locked belongs to no running save and is removed; a save going
// on in another process keeps its file.
void RemoveStaleTemps(const std::string& directory, const std::string& base) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  const std::string prefix = "." + base + ".";
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
        !IsTempSuffix(name + prefix.size()))
      continue;
    const int fd = ::openat(::dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(dir), name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

bool Fail(std::string* error, int* error_number, const std::string& what, int reason) {
  if (error) *error = what + ": " + std::strerror(reason);
  if (error_number) *error_number = reason;
  return false;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, std::string* error,
                 int* error_number) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  RemoveStaleTemps(folder, name);
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(error, error_number, folder, errno);
  (void)::flock(fd, LOCK_EX);
  // mkstemp makes the file private: it gets the mode asked for before it holds anything.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) ok = false, failure = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, failure = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail(error, error_number, path, failure);
  }
  SyncFolder(folder);
  return true;
}

void SyncFolderOf(const std::string& path) { SyncFolder(FolderOf(path)); }

}  // namespace formats
