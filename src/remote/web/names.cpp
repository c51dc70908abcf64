/*
 * Checks and classifies file names and lists a folder by the same rule. A name from a request goes
 * through PercentDecode first and ValidName second, since an escape can produce a slash or a
 * leading dot; PathIn then joins it to the folder without any check of its own. ListFolder applies
 * ValidName to what it finds, so each name it lists would pass as a request's name.
 */
#include "remote/web/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace remote::web {
namespace {

constexpr size_t kMaxName = 64;

// Takes an unsigned char because std::isalnum is undefined for negative values, which bytes above
// 0x7F can be as plain char.
bool NameByte(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only name is lowered, so tail must be given in lower case.
bool EndsWithNoCase(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  name.remove_prefix(name.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != tail[i]) return false;
  return true;
}

}  // namespace

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName || name.front() == '.') return false;
  for (char c : name)
    if (!NameByte(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      if (text[i] == '\0') return std::nullopt;
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" is refused, "%41" decodes to 'A' (4 * 16 + 1).
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexValue(text[i + 1]);
    const int lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    out += c;
    // Skips the two digits, so decoded text is not decoded again: "%2541" gives "%41".
    i += 2;
  }
  return out;
}

FileKind KindOf(std::string_view name) {
  if (EndsWithNoCase(name, ".ct")) return FileKind::Programme;
  if (EndsWithNoCase(name, ".dc")) return FileKind::Settings;
  if (EndsWithNoCase(name, ".txt")) return FileKind::News;
  return FileKind::Other;
}

const char* NameOfKind(FileKind kind) {
  switch (kind) {
    case FileKind::News: return "news";
    case FileKind::Programme: return "programme";
    case FileKind::Settings: return "settings";
    case FileKind::Other: break;
  }
  return "other";
}

std::vector<FileEntry> ListFolder(const std::string& folder) {
  std::vector<FileEntry> entries;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return entries;
  while (const dirent* e = readdir(dir)) {
    if (!ValidName(e->d_name)) continue;
    struct stat st {};
    // The link itself is examined, not its target, so symbolic links are left out along with
    // folders and devices.
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    entries.push_back(
        {e->d_name, static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtime)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  return entries;
}

std::string PathIn(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

}  // namespace remote::web
