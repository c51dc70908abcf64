// Loading the window module; hosts/module_loader.h finds it.
#include "hosts/window_loader.h"
#include "hosts/module_loader.h"
#include "hosts/stop_signals.h"
#include "machine/machine.h"

namespace platform {
namespace {

constexpr const char kModule[] = "kovane-sdl.so";

}  // namespace

std::unique_ptr<Host> LoadWindowHost(const WindowOptions& options, std::string* why) {
  static const HostServices services{&machine, &StopRequested, &Exit, &ExitDisplayLost,
                                     &RemoteTurn};
  auto make = reinterpret_cast<MakeWindowHostFn>(OpenModule(kModule, kWindowHostEntry, why));
  if (!make) return nullptr;
  return std::unique_ptr<Host>(make(&options, &services));
}

}  // namespace platform
