// Loading the window module; hosts/module_loader.h finds it. Where X11 is the way to the
// screen, our own Xlib host (kovane-x11.so) shows the window and SDL is never loaded; SDL's
// module serves the other ways (KMS/DRM, Wayland), and X11 when the Xlib host cannot.
#include "hosts/window_loader.h"
#include "hosts/module_loader.h"
#include "hosts/stop_signals.h"

#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace hosts {
namespace {

constexpr const char kModule[] = "kovane-sdl.so";
constexpr const char kX11Module[] = "kovane-x11.so";

// X11 is the way to the screen: DISPLAY is set and SDL_VIDEODRIVER, if set, names x11 first
// (as SDL would choose: ChooseVideoDriver in the SDL host puts x11 first itself).
bool X11First() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || !*driver || std::strncmp(driver, "x11", 3) == 0);
}

}  // namespace

std::unique_ptr<machine::Host> LoadWindowHost(const machine::WindowOptions& options,
                                              std::string* why) {
  static const machine::HostServices services{&machine::machine, &StopRequested, &machine::Exit,
                                              &machine::ExitDisplayLost, &machine::RemoteTurn};
  if (X11First()) {  // an Xlib host that is missing or finds no usable X display leaves it to SDL
    std::string ignored;
    auto x11 = reinterpret_cast<machine::MakeWindowHostFn>(
        OpenModule(kX11Module, machine::kWindowHostEntry, &ignored));
    if (machine::Host* host = x11 ? x11(&options, &services) : nullptr) {
      if (why) why->clear();
      return std::unique_ptr<machine::Host>(host);
    }
  }
  auto make = reinterpret_cast<machine::MakeWindowHostFn>(
      OpenModule(kModule, machine::kWindowHostEntry, why));
  if (!make) return nullptr;
  if (why) why->clear();
  return std::unique_ptr<machine::Host>(make(&options, &services));
}

}  // namespace hosts
