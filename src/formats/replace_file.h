// Replacing a file whole: the new bytes go to a temporary file beside it (".NAME.XXXXXX"),
// are flushed to the disk and renamed over it, and the folder is flushed too. A reader at any
// moment sees the old file or the new one, never a part; a write that fails or is cut short
// (a full disk, a power cut) leaves the old file whole.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace formats {

// Replaces path with bytes, the file taking mode. A write cut short (the process killed between
// making its temporary file and renaming it) leaves its temporary file behind; each write holds
// a lock on its own while it writes, and first removes those of the same name that no running
// write holds. False, with "PATH: reason" in *error and the system's error number in
// *error_number when given, on failure; nothing is left behind then.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::string* error = nullptr, int* error_number = nullptr);

// The folder a path names a file in: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// Flushes the folder that holds path, so that a removal or rename in it lasts a power cut.
void SyncFolderOf(const std::string& path);

}  // namespace formats
