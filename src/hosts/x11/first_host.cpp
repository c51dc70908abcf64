// The window's first stage: puts the window and the machine's first picture up with plain
// Xlib, in the time it takes to load Xlib alone, and then hands the window to the SDL host.
// SDL (its fifty libraries and its video start-up, which opens the input method and parses
// the Compose table) costs more than a plain Xlib client needs for its whole first picture,
// so it is loaded only after that picture is on the screen.
//
// At construction the window is created and mapped, nothing waited for. At the first wait
// (the machine's first screen is drawn by then; Poll before it only looks at the stop flag)
// the picture is put in, then kovane-sdl.so, found beside this module, takes the window over
// through its second entry (platform::AdoptWindowHostFn), and every call goes on to its host.
// Keys typed in the tens of milliseconds before SDL has the window are lost, and so is a bell
// rung before it. This connection stays open for the life of the window (closing it destroys
// the window), in the hands of the relay of the window manager's messages (protocol_relay.h).
// If SDL cannot take the window, the program ends as if the display had gone, with a line
// saying why: the system has by then been told that it has a display.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "machine/host.h"
#include "hosts/module_loader.h"
#include "hosts/x11/first_picture.h"
#include "hosts/x11/first_window.h"
#include "hosts/picture/view.h"
#include "hosts/x11/protocol_relay.h"
#include "hosts/xlib/io_errors.h"

extern "C" __attribute__((visibility("default"))) platform::Host* kovane_make_window_host(
    const platform::WindowOptions* options, const platform::HostServices* services);

namespace platform::x11 {
namespace {

// How long the first picture waits for the server to show the window: a window manager maps
// it after its own work. Past it the picture is put anyway and SDL's first present repeats it.
constexpr int kShowWaitMs = 2000;

constexpr char kSdlModule[] = "kovane-sdl.so";

class FirstHost final : public Host {
 public:
  FirstHost(const FirstWindow& window, const WindowOptions& options, const HostServices& services)
      : window_(window),
        options_(options),
        services_(services),
        start_(std::chrono::steady_clock::now()) {}
  ~FirstHost() override { Shutdown(); }

  bool HasDisplay() override { return true; }
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  int64_t WallMs() override { return SystemWallMs(); }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override {
    Sdl().WaitUntil(deadline_ms, wake_on_input);
  }
  void WaitForInput() override { Sdl().WaitForInput(); }
  void Poll() override {
    if (Host* sdl = sdl_.load()) return sdl->Poll();
    if (services_.stop_requested()) services_.exit(0);
  }
  void PollBusy() override {
    if (Host* sdl = sdl_.load()) return sdl->PollBusy();
    Poll();
  }
  void Bell() override {
    if (Host* sdl = sdl_.load()) sdl->Bell();
  }
  void Shutdown() override;
  int FinalStatus(int status) override {
    Host* sdl = sdl_.load();
    return sdl ? sdl->FinalStatus(status) : status;
  }
  void Wake() override {  // any thread; before the hand-over no wait sleeps for long
    if (Host* sdl = sdl_.load()) sdl->Wake();
  }

 private:
  Host& Sdl() {
    if (Host* sdl = sdl_.load()) return *sdl;
    HandOver();
    return *sdl_.load();
  }
  void HandOver();
  [[noreturn]] void CannotHandOver(const std::string& why);

  FirstWindow window_;
  const WindowOptions options_;
  const HostServices services_;
  const std::chrono::steady_clock::time_point start_;
  ProtocolRelay relay_;
  std::unique_ptr<Host> owned_;
  std::atomic<Host*> sdl_{nullptr};  // owned_, published for Wake on other threads
  bool shut_down_ = false;
};

void FirstHost::HandOver() {
  PutFirstPicture(window_, options_, *services_.machine, NowMs(), kShowWaitMs);
  // From here SDL's connection takes the window's events; this one hears only what is sent
  // to the window's creator.
  XSelectInput(window_.display, window_.window, NoEventMask);
  XFlush(window_.display);
  // The SDL module is built and installed beside this one.
  const std::string path =
      ModuleDirectoryOf(reinterpret_cast<const void*>(&kovane_make_window_host)) + "/" + kSdlModule;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) CannotHandOver(::dlerror());
  auto adopt = reinterpret_cast<AdoptWindowHostFn>(::dlsym(module, kAdoptWindowHostEntry));
  if (!adopt) CannotHandOver(path + ": no entry point " + kAdoptWindowHostEntry);
  const AdoptedWindow adopted{
      window_.window,
      std::chrono::duration_cast<std::chrono::nanoseconds>(start_.time_since_epoch()).count(),
      window_.windowed_width, window_.windowed_height};
  // The module stays loaded for the life of the process: the host's code lives in it.
  owned_.reset(adopt(&options_, &services_, &adopted));
  if (!owned_) CannotHandOver("SDL could not take the window");
  sdl_.store(owned_.get());
  // Only now, when SDL's connection listens on the window: a close message that came in
  // meanwhile waited on this connection, and the relay hands it on first.
  if (!relay_.Start(window_.display, window_.window))
    CannotHandOver("no thread for the window manager's messages");
}

void FirstHost::CannotHandOver(const std::string& why) {
  std::fprintf(stderr, "kovane: the window cannot be handed to SDL: %s\n", why.c_str());
  services_.exit(kStatusDisplayLost);
  std::abort();  // exit does not return
}

// SDL first (it lets go of the window, which it does not destroy: it is foreign to it), then
// this stage's connection, whose closing destroys the window.
void FirstHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (owned_) owned_->Shutdown();
  relay_.Stop();
  XCloseDisplay(window_.display);
}

}  // namespace
}  // namespace platform::x11

// The module's entry point (platform::MakeWindowHostFn): nullptr when there is no X display
// or its visual does not suit the first picture; the loader then tries kovane-sdl.so, which
// may still find another way to a screen.
extern "C" __attribute__((visibility("default"))) platform::Host* kovane_make_window_host(
    const platform::WindowOptions* options, const platform::HostServices* services) {
  using namespace platform;
  WindowOptions o = *options;
  if (!view::ValidRotation(o.rotate)) o.rotate = 0;
  if (o.scale < 0) o.scale = 0;
  xlib::TakeOverIoErrors(services->display_lost);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  x11::FirstWindow window;
  if (!x11::OpenFirstWindow(display, o, &window)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return new x11::FirstHost(window, o, *services);
}
