// Opening files named the DOS way. Programme files and typed names from DOS machines say
// NEWS\TODAY.TXT or C:\BANTIN\TIN1.TXT: a name that does not open as it stands is tried with
// backslashes as '/' and each component matched case-insensitively, with drive letters mapped
// by --drive.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace machine {

// fopen with the DOS-name fallback. Reading modes only fall back; a name that resolves to
// something other than a regular file is refused when regular_only is set.
FILE* OpenFile(const char* name, const char* mode, bool regular_only = false);

// The path a DOS name resolves to on this system ("" when nothing matches).
std::string ResolveDosName(const char* name);

// The path OpenFile reads a name from: the name when something stands there, else what it
// resolves to as a DOS name, else the name.
std::string ReadingPath(const char* name);

// Whether path, after every symbolic link, lies in folder or below it. Both are taken by their
// real paths as they stand now, so that a folder reached through a link (a release's
// `current`) counts as the folder it leads to. False when either cannot be resolved. The one
// rule that keeps what the board opens or writes inside the folder it was given.
bool LiesWithin(const std::string& path, const std::string& folder);

// Maps a drive letter to a directory (--drive C=DIR). Later mappings of a letter win.
void MapDrive(char letter, const std::string& directory);
void ClearDriveMap();
// The folders mapped to drive letters, in the order of their letters.
std::vector<std::string> MappedFolders();

}  // namespace machine
