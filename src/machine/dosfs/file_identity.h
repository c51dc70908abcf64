// What tells a file's versions apart without reading it: a replaced file (new inode), a
// rewritten one (new size or modification time), a removed one.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace machine {

struct FileIdentity {
  bool exists = false;  // a regular file (after symbolic links) stands at the path
  uint64_t device = 0, inode = 0, size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path now; exists is false for a missing file, a directory or a
// device. One stat call, no read.
FileIdentity IdentityOf(const std::string& path);
// The identity of a file already looked at.
FileIdentity IdentityOf(const struct stat& st);

}  // namespace machine
