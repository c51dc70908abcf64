/*
 * Tries the candidate paths in order with the dynamic loader and returns the first entry symbol
 * found, gathering each failure's message for the caller.
 */
#include "hosts/module_loader.h"

#include <dlfcn.h>

#include "machine/program_path.h"

#ifndef KOVANE_LIBDIR
#define KOVANE_LIBDIR "/usr/local/lib/kovane"
#endif

namespace hosts {

void* OpenModule(const char* name, const char* entry, std::string* why) {
  const std::string bin = machine::ProgramDirectory();
  const std::string candidates[] = {bin + "/" + name, bin + "/../lib/kovane/" + name,
                                    std::string(KOVANE_LIBDIR) + "/" + name};
  std::string errors;
  for (const std::string& path : candidates) {
    if (!errors.empty()) errors += "; ";
    // RTLD_NOW resolves function references here, so a copy with an unresolved symbol fails and
    // the search moves on, instead of breaking at a later call.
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

}  // namespace hosts
