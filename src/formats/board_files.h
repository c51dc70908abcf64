// The files of the board's folder as its services (the web console, the fleet link) read and
// write them. Writes are atomic (a temporary file beside the target, fsync, rename, fsync of the
// folder): the board, reading the file at any moment, sees the old text or the new one, never a
// part.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "text/convert.h"

namespace formats {

enum class FileResult { Ok, Missing, TooLarge, Failed };

// Reads a regular file of at most cap bytes; a symbolic link counts as missing, so that a link
// planted in the folder cannot lead a request outside it.
FileResult ReadFile(const std::string& path, size_t cap, std::string* out);

// Replaces path with data. mode applies to a new file; an existing file keeps its mode unless
// force_mode. On failure *error holds "PATH: reason" and *error_number (when given) the
// system's error number.
bool WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                     std::string* error, bool force_mode = true, int* error_number = nullptr);

// Why a write failed: the code the page words ("disk_full", "read_only", "no_permission", or
// "cannot_write" with the system's own words) and the reason in English.
struct WriteFailure {
  const char* code;
  std::string reason;
};
WriteFailure WriteFailureOf(int error_number);

FileResult RemoveFile(const std::string& path);

// An operator's text (UTF-8) put where the board reads it: converted to the code page strictly
// (a character it cannot hold is refused, naming its line and column, and nothing is written),
// with CR LF line ends when crlf, then written atomically. Page ends (bytes 26 and 0) stand in
// the text as U+001A and U+0000, so that an editor keeps them byte for byte. The web console's PUT of news, the
// schedule and the alert, and the fleet's alert, all write through here.
text::Outcome ToCodePage(const std::string& utf8, bool crlf);
// Code-page text as UTF-8 for the operator, whatever bytes it holds: a byte with no letter
// becomes '?', counted in replaced.
text::Outcome FromCodePage(std::string_view codepage);
// A text file of the folder (news, programme, schedule, alert) as UTF-8 for the operator, read
// as the board reads it: a file an editor saved in UTF-8 is taken as UTF-8 (its characters the
// code page cannot hold become '?'), any other is code page. replaced counts both kinds.
text::Outcome BoardTextAsUtf8(std::string_view file_bytes);
enum class TextWriteResult { Ok, Unconvertible, Failed };
struct TextWrite {
  TextWriteResult result = TextWriteResult::Failed;
  std::string error;     // with Unconvertible: where and what; with Failed: the system's reason
  int error_number = 0;  // with Failed: the system's error number
  size_t size = 0;       // with Ok: the bytes written
};
TextWrite WriteCodePageText(const std::string& path, const std::string& utf8, bool crlf);

}  // namespace formats
