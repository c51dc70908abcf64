// Directory search with DOS wildcards over the regular files of one directory.
//
// Linux names are not 8.3, so the wildcards are matched on the whole name: '*' stands for any
// run of characters (none included), '?' for exactly one, letters compare without regard to
// case. "*.*" is taken as DOS meant it, every file, names without a dot included.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "machine/conio/console.h"
#include "machine/dosfs/files.h"

namespace dos {
namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Iterative match with one backtrack point: linear in practice, never recursive.
bool Matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && SameLetter(*pattern, *name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  return Matches(pattern.c_str(), name.c_str());
}

// Fills the block's visible fields from its next match; non-zero when none is left.
int Deliver(ffblk* block) {
  while (block->next < block->matches.size()) {
    const std::string& name = block->matches[block->next++];
    struct stat info {};
    if (stat((block->directory + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::snprintf(block->ff_name, sizeof block->ff_name, "%s", name.c_str());
    block->ff_fsize = static_cast<long>(info.st_size);
    return 0;
  }
  block->ff_name[0] = '\0';
  block->ff_fsize = 0;
  return -1;
}

// The pattern's directory part: everything up to its last separator or drive colon.
std::string DirectoryPart(const std::string& pattern) {
  const size_t cut = pattern.find_last_of("/\\:");
  return cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
}

// Opens the directory as given, else the DOS way; *opened receives the path that opened,
// ending in '/' (empty for the current directory).
DIR* OpenDirectory(const std::string& given, std::string* opened) {
  *opened = given;
  if (given.empty()) return opendir(".");
  if (DIR* dir = opendir(given.c_str())) {
    if (opened->back() != '/') opened->push_back('/');
    return dir;
  }
  std::string resolved = machine::ResolveDosName(given.c_str());
  if (resolved.empty()) return nullptr;
  DIR* dir = opendir(resolved.c_str());
  if (dir && resolved.back() != '/') resolved.push_back('/');
  *opened = resolved;
  return dir;
}

}  // namespace

// The attribute is accepted and has no effect: with the archive bit alone DOS finds the
// ordinary files, which is all this search ever returns.
int findfirst(const char* pattern, ffblk* block, int /*attrib*/) {
  block->matches.clear();
  block->next = 0;
  const std::string full = pattern ? pattern : "";
  const std::string given = DirectoryPart(full);
  const std::string name_pattern = full.substr(given.size());
  if (DIR* dir = OpenDirectory(given, &block->directory)) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.empty() || name[0] == '.') continue;
      if (NameMatches(name_pattern, name)) block->matches.push_back(name);
    }
    closedir(dir);
  }
  std::sort(block->matches.begin(), block->matches.end());
  return Deliver(block);
}

int findnext(ffblk* block) { return Deliver(block); }

}  // namespace dos
