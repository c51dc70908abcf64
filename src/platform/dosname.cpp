// Resolution of DOS-style names (backslashes, drive letters, any case).
// Placeholder: names resolve to nothing until the resolver lands.
#include <map>

#include "platform/files.h"

namespace platform {

namespace {
std::map<char, std::string> drives;
}

std::string ResolveDosName(const char*) { return {}; }
void MapDrive(char letter, const std::string& directory) { drives[letter] = directory; }
void ClearDriveMap() { drives.clear(); }

}  // namespace platform
