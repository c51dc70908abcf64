// Loading the window module; hosts/module_loader.h finds it. Where X11 is the way to the
// screen, the first stage (kovane-x11.so) is tried before SDL's module: it puts the first
// picture up before SDL is loaded, then hands the window to SDL.
#include "hosts/window_loader.h"
#include "hosts/module_loader.h"
#include "hosts/stop_signals.h"

#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace platform {
namespace {

constexpr const char kModule[] = "kovane-sdl.so";
constexpr const char kFirstStageModule[] = "kovane-x11.so";

// SDL would open an X11 window here: DISPLAY is set and SDL_VIDEODRIVER, if set, names x11
// first (ChooseVideoDriver in the SDL host puts x11 first itself).
bool X11First() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || !*driver || std::strncmp(driver, "x11", 3) == 0);
}

}  // namespace

std::unique_ptr<Host> LoadWindowHost(const WindowOptions& options, std::string* why) {
  static const HostServices services{&machine, &StopRequested, &Exit, &ExitDisplayLost,
                                     &RemoteTurn};
  if (X11First()) {  // a first stage that is missing or finds no X display leaves it to SDL
    std::string ignored;
    auto first = reinterpret_cast<MakeWindowHostFn>(
        OpenModule(kFirstStageModule, kWindowHostEntry, &ignored));
    if (Host* host = first ? first(&options, &services) : nullptr) {
      if (why) why->clear();
      return std::unique_ptr<Host>(host);
    }
  }
  auto make = reinterpret_cast<MakeWindowHostFn>(OpenModule(kModule, kWindowHostEntry, why));
  if (!make) return nullptr;
  if (why) why->clear();
  return std::unique_ptr<Host>(make(&options, &services));
}

}  // namespace platform
