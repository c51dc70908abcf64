#include "hosts/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#ifndef KOVANE_LIBDIR
#define KOVANE_LIBDIR "/usr/local/lib/kovane"
#endif

namespace platform {
namespace {

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace

void* OpenModule(const char* name, const char* entry, std::string* why) {
  const std::string bin = ExecutableDirectory();
  const std::string candidates[] = {bin + "/" + name, bin + "/../lib/kovane/" + name,
                                    std::string(KOVANE_LIBDIR) + "/" + name};
  std::string errors;
  for (const std::string& path : candidates) {
    if (!errors.empty()) errors += "; ";
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      errors += ::dlerror();
      continue;
    }
    if (void* symbol = ::dlsym(module, entry)) {
      if (why) why->clear();
      return symbol;
    }
    errors += path + ": no entry point " + entry;
    ::dlclose(module);
  }
  if (why) *why = errors;
  return nullptr;
}

}  // namespace platform
