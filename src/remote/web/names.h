// Names that arrive in request paths: a file of the board's folder or a user. Every name is
// checked here before it meets the file system, so a request can name nothing outside the folder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote::web {

// One path component of letters, digits, '.', '_' and '-', not starting with a dot (which also
// rules out "." and ".."), 1 to 64 bytes.
bool ValidName(std::string_view name);

// Decodes %XX escapes. Nothing when an escape is malformed or decodes to NUL, so that a name can
// never be cut short behind the check.
std::optional<std::string> PercentDecode(std::string_view text);

enum class FileKind { News, Programme, Settings, Other };

// By the name's extension, without regard to case: .CT programmes, .DC settings, .TXT news.
FileKind KindOf(std::string_view name);
const char* NameOfKind(FileKind kind);

struct FileEntry {
  std::string name;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
};

// The regular files of folder whose names are valid request names, sorted by name.
std::vector<FileEntry> ListFolder(const std::string& folder);

// folder + "/" + name for a name that passed ValidName.
std::string PathIn(const std::string& folder, std::string_view name);

}  // namespace remote::web
