// Names that arrive in request paths: a file of the board's folder or a user. Every name is
// checked here before it meets the file system, so a request can name nothing outside the folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace remote::web
