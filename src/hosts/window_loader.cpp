// Finding and loading the window module: beside the executable first (a build tree), then
// BIN/../lib/kovane (an installation moved elsewhere), then the installed library directory.
#include "hosts/window_loader.h"
#include "hosts/stop_signals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "machine/machine.h"

#ifndef KOVANE_LIBDIR
#define KOVANE_LIBDIR "/usr/local/lib/kovane"
#endif

namespace platform {
namespace {

constexpr const char kModule[] = "kovane-sdl.so";

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace

std::unique_ptr<Host> LoadWindowHost(const WindowOptions& options, std::string* why) {
  static const HostServices services{&machine, &StopRequested, &Exit, &ExitDisplayLost,
                                     &RemoteTurn};
  const std::string bin = ExecutableDirectory();
  const std::string candidates[] = {bin + "/" + kModule, bin + "/../lib/kovane/" + kModule,
                                    std::string(KOVANE_LIBDIR) + "/" + kModule};
  std::string errors;
  for (const std::string& path : candidates) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      errors += errors.empty() ? "" : "; ";
      errors += ::dlerror();
      continue;
    }
    auto make = reinterpret_cast<MakeWindowHostFn>(::dlsym(module, kWindowHostEntry));
    if (!make) {
      errors += "; " + path + ": no entry point";
      continue;
    }
    // The module stays loaded for the life of the process: the host's code lives in it.
    if (why) why->clear();
    return std::unique_ptr<Host>(make(&options, &services));
  }
  if (why) *why = errors;
  return nullptr;
}

}  // namespace platform
