// Opening files, with DOS names resolved against this system's case-sensitive tree.
#include "machine/dosfs/files.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>

namespace machine {

std::string ReadingPath(const char* name) {
  struct stat st;
  if (::stat(name, &st) == 0) return name;
  std::string resolved = ResolveDosName(name);
  return resolved.empty() ? std::string(name) : resolved;
}

bool LiesWithin(const std::string& path, const std::string& folder) {
  char real_path[PATH_MAX], real_folder[PATH_MAX];
  if (!::realpath(path.c_str(), real_path) || !::realpath(folder.c_str(), real_folder))
    return false;
  const std::string file = real_path, root = real_folder;
  // The root is the one real path that ends in a slash, so the index test below would miss its
  // children.
  if (root == "/") return true;
  // The slash test keeps out siblings that share a prefix: with root /srv/news, /srv/news2/a has
  // '2' at index 9 and fails.
  return file == root || (file.starts_with(root) && file[root.size()] == '/');
}

FILE* OpenFile(const char* name, const char* mode, bool regular_only) {
  if (!name) return nullptr;
  std::string path = name;
  if (mode[0] == 'r') {
    path = ReadingPath(name);
    struct stat st;
    // The type is checked before fopen because opening a FIFO with "r" would block until a writer
    // came.
    if (regular_only && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

}  // namespace machine
