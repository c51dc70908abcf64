// The settings file: the record, GetDacTinh, and a writer that never leaves a short file.
#include "system/console/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/console/dialog.h"
#include "system/state/state.h"
#include "machine/dosfs/files.h"
#include "formats/replace_file.h"

namespace sys {
namespace {

// Where a save of name goes, or "" when it must not be made. An existing file under its
// DOS-style spelling (any case, backslashes, a mapped drive) is replaced in place; a new file
// goes into the directory its DOS-style directory part names. A symbolic link is followed, so
// that the link stays and its target is rewritten, but only to a target in the link's own
// directory or below it (the rule the board reads its content by): a link planted in a settings folder must not make a save overwrite a file
// elsewhere (another user's, or the system's).
std::string SaveTarget(const char* name) {
  std::string path = name;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    std::string resolved = machine::ResolveDosName(name);
    if (resolved.empty()) {
      const size_t cut = path.find_last_of("/\\");
      if (cut != std::string::npos && cut > 0) {
        const std::string directory = machine::ResolveDosName(path.substr(0, cut).c_str());
        if (!directory.empty()) resolved = directory + "/" + path.substr(cut + 1);
      }
    }
    if (!resolved.empty()) path = resolved;
  }
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real)) {
      if (!machine::LiesWithin(path, formats::FolderOf(path))) return std::string();
      path = real;
    }
  }
  return path;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// The record goes to a new file beside the old one, is flushed to the disk and then renamed
// over it: a save that fails or is cut short (a full disk, a power cut) leaves the old settings
// whole instead of a short or empty file.
bool WriteDacTinh(const char* name) {
  if (!name || !*name) return false;
  const std::string target = SaveTarget(name);
  if (target.empty()) return false;
  if (target.back() == '/') return false;  // a folder's name, no file's
  // The old file's permissions, or a new file's.
  struct stat st;
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
  uint8_t record[kSettingsSize];
  EncodeSettings({g.CharSize, g.iDelay, g.FGColor, g.BGColor}, record);
  return formats::ReplaceFile(
      target, std::string_view(reinterpret_cast<const char*>(record), sizeof record), mode);
}

int16_t GetDacTinh(char* name) {
  const size_t length = std::strlen(name);
  if (length > 0 && name[length - 1] == '\n') name[length - 1] = '\0';
  FILE* file = machine::OpenFile(name, "rb", /*regular_only=*/true);
  if (!file) {
    ShowCannotOpen(name);
    return 0;
  }
  uint8_t bytes[kSettingsSize];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  if (got < sizeof bytes) return 0;
  // A magnification outside 1-8 would divide the screen metrics by zero or overflow them, and
  // a colour above 15 has no palette entry: such a record is refused whole, like a short one.
  // A negative page time is kept, as the page time dialog accepts it.
  const SettingsRecord r = DecodeSettings(bytes);
  if (!SettingsUsable(r)) return 0;
  g.CharSize = r.CharSize;
  g.iDelay = r.iDelay;
  g.FGColor = r.FGColor;
  g.BGColor = r.BGColor;
  g.BGpalcol = static_cast<uint8_t>(g.CurPalette.colors[g.BGColor]);
  g.FGpalcol = static_cast<uint8_t>(g.CurPalette.colors[g.FGColor]);
  return 1;
}

}  // namespace sys
