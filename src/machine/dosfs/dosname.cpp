// Resolution of DOS-style names (backslashes, drive letters, any case) against this system's
// case-sensitive tree.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <map>
#include <vector>

#include "machine/dosfs/files.h"

namespace machine {
namespace {

// Drive letters by their upper-case form.
std::map<char, std::string> drives;

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return a[i] == 0 && i == b.size();
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// The entry of directory dir that stands for name: name itself when it exists, otherwise the
// first entry in byte order that differs from it only in case; "" when there is none. One
// lstat and at most one pass over the directory.
std::string Match(const std::string& dir, const std::string& name) {
  if (Exists(Join(dir, name))) return name;
  std::string best;
  if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (SameIgnoringCase(e->d_name, name) && (best.empty() || best > e->d_name)) best = e->d_name;
    ::closedir(d);
  }
  return best;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// Resolves the components one at a time, each taking the one match Match gives, never going
// back to try another spelling of an earlier one: the cost grows with the name's length, not
// with the number of spellings a tree of look-alike names (say links a and A to .) offers.
std::string Resolve(std::string dir, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    const std::string match = Match(dir, part);
    if (match.empty()) return {};
    dir = Join(dir, match);
  }
  return dir.empty() ? "." : dir;
}

}  // namespace

// A drive letter that is not mapped resolves to nothing rather than to the current directory:
// "D:\TIN.TXT" from another machine should fail visibly, not find some other TIN.TXT here.
// "C:NAME" (no backslash after the colon) is taken relative to the drive's directory, which
// is what DOS does with the drive's current directory when none was changed.
std::string ResolveDosName(const char* name) {
  if (!name || !*name) return {};
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';

  std::string dir;  // what has been resolved so far: "" (current directory), "/" or a path
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const auto it =
        drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    if (it == drives.end()) return {};
    dir = it->second.empty() ? "." : it->second;
    path.erase(0, 2);
  } else if (!path.empty() && path[0] == '/') {
    dir.push_back('/');  // not dir = "/": GCC 12 warns falsely of overlap there under ASan
  }

  return Resolve(dir, Components(path));
}

void MapDrive(char letter, const std::string& directory) {
  drives[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = directory;
}

void ClearDriveMap() { drives.clear(); }

std::vector<std::string> MappedFolders() {
  std::vector<std::string> folders;
  folders.reserve(drives.size());
  for (const auto& [letter, folder] : drives) folders.push_back(folder.empty() ? "." : folder);
  return folders;
}

}  // namespace machine
