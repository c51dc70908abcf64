// Opening files, with DOS names resolved against this system's case-sensitive tree.
#include "machine/dosfs/files.h"

#include <sys/stat.h>

namespace platform {

FILE* OpenFile(const char* name, const char* mode, bool regular_only) {
  if (!name) return nullptr;
  std::string path = name;
  if (mode[0] == 'r') {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      std::string resolved = ResolveDosName(name);
      if (!resolved.empty()) path = resolved;
    }
    if (regular_only && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

}  // namespace platform
