// The SDL2 window host: presents the machine in one window and turns SDL's events into BIOS
// keys and the shift byte. Everything waits in SDL's event wait; nothing polls in a loop. The
// window it is given is opened by open_window.cpp; the host closes it and SDL at its end.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "hosts/notify/service_notify.h"
#include "hosts/sdl/bell.h"
#include "hosts/sdl/display_link.h"
#include "hosts/sdl/present.h"
#include "hosts/sdl/x11_sleep.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace hosts::sdl {

class SdlHost final : public machine::Host {
 public:
  SdlHost(SDL_Window* window, const machine::WindowOptions& options,
          const machine::HostServices& services, SDL_Rect windowed,
          std::chrono::steady_clock::time_point start)
      : services_(services),
        machine_(*services.machine),
        window_(window),
        presenter_(window, options.scale, options.rotate),
        sleep_(window),
        fullscreen_(options.fullscreen),
        windowed_(windowed),
        start_(start) {
    link_.Watch(window);
  }
  ~SdlHost() override { Shutdown(); }

  bool CanDraw() { return presenter_.CanDraw(); }
  bool HasDisplay() override { return true; }
  int64_t NowMs() override { return NowUs() / 1000; }
  int64_t WallMs() override { return machine::SystemWallMs(); }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override {
    Wait(deadline_ms, wake_on_input);
  }
  void WaitForInput() override { Wait(INT64_MAX, true); }
  void Poll() override {
    if (services_.stop_requested()) Leave(0);
    LookAtDisplay();
    const int64_t now = NowMs();
    bell_.Tick(now);
    notifier_.Alive(now);
  }
  void Bell() override { bell_.Ring(NowMs()); }
  void Shutdown() override;
  void Wake() override {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;  // SDL_PushEvent is safe from any thread; Handle ignores it
    SDL_PushEvent(&wake);
  }

 private:
  int64_t NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  void Wait(int64_t deadline_ms, bool wake_on_input);
  [[noreturn]] void Leave(int status) {
    services_.exit(status);
    std::abort();  // exit does not return
  }
  void SleepUntil(int64_t until_ms);
  int64_t NextWakeMs(int64_t now_ms) const;
  void LookAtDisplay();
  void TakeEvents();
  void Handle(const SDL_Event& event);
  void KeyDown(const SDL_KeyboardEvent& key);
  void TextInput(const char* utf8);
  void PushKey(uint16_t code);
  void UpdateShift();
  void ToggleFullscreen();

  const machine::HostServices services_;
  machine::Machine& machine_;
  SDL_Window* window_;
  sdl::Presenter presenter_;
  sdl::Bell bell_;
  sdl::DisplayLink link_;
  sdl::X11Sleep sleep_;
  notify::ServiceNotifier notifier_;
  bool fullscreen_;
  SDL_Rect windowed_;  // the window's place to go back to when fullscreen ends
  std::chrono::steady_clock::time_point start_;
  int64_t pumped_ms_ = 0;             // when SDL last pumped the window system's events
  int64_t quiet_us_ = INT64_MIN / 2;  // when the connection was last seen with nothing unread
  uint64_t inputs_ = 0;       // keys pushed and shift changes so far: a wait for input watches it
  uint8_t text_scan_ = 0;     // scan code of the key whose typed text is expected next
  bool close_asked_ = false;  // the window's close button was pressed
  bool shut_down_ = false;
};

}  // namespace hosts::sdl
