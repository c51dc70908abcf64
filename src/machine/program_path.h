// Where the running program's file lies: the programs and their modules find what is built
// and installed beside it (the window modules, the renderer, the console font) from here.
// Inline, so that the modules use it without linking the machine.
#pragma once
#include <unistd.h>

#include <climits>
#include <string>

namespace machine {

// The program's file (/proc/self/exe); "" when the system cannot tell.
inline std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The directory of the program's file, without a trailing '/'; "" when the system cannot tell.
inline std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace machine
