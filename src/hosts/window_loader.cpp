// Finding and loading the window module: beside the executable first (a build tree), then
// BIN/../lib/kovane (an installation moved elsewhere), then the installed library directory.
// Where X11 is the way to the screen, the first stage (kovane-x11.so) is tried before SDL's
// module: it puts the first picture up before SDL is loaded, then hands the window to SDL.
#include "hosts/window_loader.h"
#include "hosts/stop_signals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

#ifndef KOVANE_LIBDIR
#define KOVANE_LIBDIR "/usr/local/lib/kovane"
#endif

namespace platform {
namespace {

constexpr const char kModule[] = "kovane-sdl.so";
constexpr const char kFirstStageModule[] = "kovane-x11.so";

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// SDL would open an X11 window here: DISPLAY is set and SDL_VIDEODRIVER, if set, names x11
// first (ChooseVideoDriver in the SDL host puts x11 first itself).
bool X11First() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || !*driver || std::strncmp(driver, "x11", 3) == 0);
}

// The module from the first of its places where it loads (then *loaded is set) and its entry
// point's host, which is null when it found no display; what failed is added to *errors.
Host* LoadFrom(const char* module_name, const WindowOptions& options, const HostServices& services,
               std::string* errors, bool* loaded) {
  const std::string bin = ExecutableDirectory();
  const std::string candidates[] = {bin + "/" + module_name, bin + "/../lib/kovane/" + module_name,
                                    std::string(KOVANE_LIBDIR) + "/" + module_name};
  for (const std::string& path : candidates) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *errors += errors->empty() ? "" : "; ";
      *errors += ::dlerror();
      continue;
    }
    auto make = reinterpret_cast<MakeWindowHostFn>(::dlsym(module, kWindowHostEntry));
    if (!make) {
      *errors += "; " + path + ": no entry point";
      continue;
    }
    // The module stays loaded for the life of the process: the host's code lives in it.
    *loaded = true;
    return make(&options, &services);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Host> LoadWindowHost(const WindowOptions& options, std::string* why) {
  static const HostServices services{&machine, &StopRequested, &Exit, &ExitDisplayLost,
                                     &RemoteTurn};
  std::string errors;
  bool loaded = false;
  if (X11First()) {  // a first stage that is missing or finds no X display leaves it to SDL
    std::string ignored;
    if (Host* host = LoadFrom(kFirstStageModule, options, services, &ignored, &loaded)) {
      if (why) why->clear();
      return std::unique_ptr<Host>(host);
    }
  }
  loaded = false;
  Host* host = LoadFrom(kModule, options, services, &errors, &loaded);
  if (why) *why = loaded ? std::string() : errors;
  return std::unique_ptr<Host>(host);
}

}  // namespace platform
