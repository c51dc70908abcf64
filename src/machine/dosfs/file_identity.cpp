// File identity through stat.
#include "machine/dosfs/file_identity.h"

namespace machine {

FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return IdentityOf(st);
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  // A directory or device returns with every field at its default, so it compares equal to a
  // missing file, and a change of its inode or time goes unnoticed.
  if (!S_ISREG(st.st_mode)) return id;
  id.exists = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace machine
