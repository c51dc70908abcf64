// The board's optional parts live in modules that kovane opens only when it needs them (the
// window, the remote services), so that a run without them maps none of their libraries. One
// search serves every module: beside the executable first (a build tree), then BIN/../lib/kovane
// (an installation moved elsewhere), then the installed library directory.
#pragma once
#include <dlfcn.h>

#include <string>

namespace hosts {

// Opens the module `name` (a file name such as "kovane-sdl.so") from the first place of the
// search that holds a loadable copy with the symbol `entry`, and returns that symbol's address.
// nullptr when none does; then *why gives every place tried and its loader's message. A module
// opened here stays loaded for the life of the process: its code is what the caller runs.
void* OpenModule(const char* name, const char* entry, std::string* why);

// The directory of the module that holds the code at `address` ("." when the loader cannot
// tell): a module finds the files built and installed beside it here. Inline, so that the
// window modules use it without linking the executable's loader.
inline std::string ModuleDirectoryOf(const void* address) {
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace hosts
