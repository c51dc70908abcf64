// Finding a name that a programme or a schedule gives, inside the folders the board was given.
#include "machine/dosfs/listed_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "formats/replace_file.h"
#include "machine/dosfs/files.h"
#include "machine/dosfs/news_file.h"

namespace machine {
namespace {

// A name that says where it lies (a path from the root, a drive letter) is not looked for
// beside the naming file.
bool IsRelative(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  return !(name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

bool InsideContent(const std::string& path, const std::string& list_file) {
  if (LiesWithin(path, ".") || LiesWithin(path, formats::FolderOf(list_file))) return true;
  for (const std::string& folder : MappedFolders())
    if (LiesWithin(path, folder)) return true;
  return false;
}

// Why a file that stands at path cannot be read; "" when it can.
std::string WhyUnreadable(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

ListedName FindListedName(const char* name, const std::string& list_file) {
  ListedName found;
  std::vector<std::string> spellings = {name};
  if (const std::string utf8 = Utf8Spelling(name); utf8 != name) spellings.push_back(utf8);
  std::vector<std::string> candidates = spellings;
  if (IsRelative(name) && formats::FolderOf(list_file) != ".")
    for (const std::string& spelling : spellings)
      candidates.push_back(formats::FolderOf(list_file) + "/" + spelling);

  int first_error = 0;
  for (const std::string& candidate : candidates) {
    const std::string path = ReadingPath(candidate.c_str());
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (first_error == 0) first_error = errno;
      continue;
    }
    if (!InsideContent(path, list_file)) {
      found.result = ListedNameResult::LeadsOut;
      found.why = "leads out of the content folder";
      return found;
    }
    found.why = WhyUnreadable(path, st);
    if (found.why.empty()) {
      found.result = ListedNameResult::Found;
      found.path = path;
    }
    return found;
  }
  found.why = std::strerror(first_error != 0 ? first_error : ENOENT);
  return found;
}

std::string WhyCannotRead(const char* name) {
  const std::string path = ReadingPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  const std::string why = WhyUnreadable(path, st);
  return why.empty() ? "cannot be read" : why;
}

}  // namespace machine
