// The SDL2 window host: presents the machine in one window and turns SDL's events into BIOS
// keys and the shift byte. Everything waits in SDL's event wait; nothing polls in a loop.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "text/codepage.h"
#include "machine/machine.h"
#include "hosts/sdl/bell.h"
#include "hosts/xlib/compose_table.h"
#include "hosts/sdl/display_link.h"
#include "hosts/sdl/keys.h"
#include "hosts/sdl/present.h"
#include "hosts/notify/service_notify.h"
#include "hosts/picture/view.h"
#include "hosts/sdl/x11_sleep.h"
#include "hosts/xlib/io_errors.h"

namespace platform {
namespace {

// A stop signal only sets a flag, and SDL's event wait goes back to sleep when a signal cuts
// it short; so no sleep lasts longer than this, and a SIGTERM is obeyed within half a second.
// (Text mode wakes more often anyway, for its blink.)
constexpr int64_t kStopCheckMs = 500;

constexpr int64_t kNever = INT64_MAX;

// SDL does deferred work of its own in its event pump (a focus change settles 200 ms after
// its event; the screen saver is put off again every 30 s), so the pump, skipped on wakes
// that find the connection quiet, still runs at least this often.
constexpr int64_t kPumpAtLeastMs = 1000;

// A connection seen quiet this recently is taken as still quiet: a held page's tick looks at
// the keyboard twice and waits again within a few microseconds of its wake, and each look would
// otherwise be a system call. Input is at most this much later for it.
constexpr int64_t kQuietForUs = 1000;

class SdlHost final : public Host {
 public:
  SdlHost(SDL_Window* window, const WindowOptions& options, const HostServices& services,
          SDL_Rect windowed, std::chrono::steady_clock::time_point start)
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
  int64_t WallMs() override { return SystemWallMs(); }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override {
    Wait(deadline_ms, wake_on_input);
  }
  void WaitForInput() override { Wait(kNever, true); }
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

  const HostServices services_;
  Machine& machine_;
  SDL_Window* window_;
  sdlview::Presenter presenter_;
  sdlbell::Bell bell_;
  sdllink::DisplayLink link_;
  sdlwait::X11Sleep sleep_;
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

// The one loop every wait runs: take events, present what changed, and sleep until the
// deadline, the next blink phase or the bell's end, whichever comes first.
// Each pass takes SDL's queued events; SDL pumps the window system's only when the
// connection shows news (see LookAtDisplay), so a timer's wake costs one system call.
void SdlHost::Wait(int64_t deadline_ms, bool wake_on_input) {
  const uint64_t inputs_at_start = inputs_;
  for (;;) {
    if (services_.stop_requested()) Leave(0);
    LookAtDisplay();
    const int64_t now = NowMs();
    bell_.Tick(now);
    const bool text = machine_.mode == DisplayMode::Text;
    const bool queued = presenter_.Present(machine_, text ? WindowPhaseAt(now) : TextRenderPhase{});
    notifier_.Presented(now);
    inputs_ += static_cast<uint64_t>(services_.remote_turn());
    if ((wake_on_input && inputs_ != inputs_at_start) || now >= deadline_ms) {
      if (queued) presenter_.Flush();
      return;
    }
    SleepUntil(std::min(deadline_ms, NextWakeMs(now)));
  }
}

// The display's hang-up ends the program here, at every wake (a sleep that ran out saw the
// connection quiet, and so did a look less than kQuietForUs ago). Events SDL has already
// queued are taken without a pump; SDL pumps only when the connection has something unread.
void SdlHost::LookAtDisplay() {
  const int64_t now_us = NowUs();
  const bool pump_due = now_us / 1000 - pumped_ms_ >= kPumpAtLeastMs;
  if (!pump_due && now_us - quiet_us_ < kQuietForUs) {
    TakeEvents();
    return;
  }
  const sdllink::DisplayLink::State display = link_.Look();
  if (display.hung_up) services_.display_lost();
  if (display.input || pump_due) {
    SDL_PumpEvents();
    pumped_ms_ = now_us / 1000;
  }
  quiet_us_ = now_us;
  TakeEvents();
}

int64_t SdlHost::NextWakeMs(int64_t now_ms) const {
  int64_t next = now_ms + kStopCheckMs;
  if (machine_.mode == DisplayMode::Text)
    next = std::min(next, (now_ms / kCursorPhaseMs + 1) * kCursorPhaseMs);
  int64_t bell = bell_.CloseDueMs();
  if (bell >= 0) next = std::min(next, std::max(bell, now_ms + 1));
  return next;
}

// Sleeps until the given time or the next event: under X11 on the connection itself (the
// wait's next look pumps what woke it), elsewhere, and for an event pushed by another thread,
// in SDL's event wait. The timeout is rounded up to whole milliseconds so that a wait never
// ends a little early and then spins on a zero timeout.
void SdlHost::SleepUntil(int64_t until_ms) {
  auto timeout = [&] {
    const int64_t left_us = until_ms * 1000 - NowUs();
    return static_cast<int>(std::clamp<int64_t>((left_us + 999) / 1000, 0, INT_MAX));
  };
  if (timeout() == 0) return;
  quiet_us_ = INT64_MIN / 2;  // whatever ends the sleep, the next look is a real one
  if (sleep_.Usable()) {
    const sdlwait::X11Sleep::Woke woke = sleep_.Sleep(timeout());
    if (woke == sdlwait::X11Sleep::Woke::Time) quiet_us_ = NowUs();
    if (woke != sdlwait::X11Sleep::Woke::Pushed) return;
  }
  SDL_Event event;
  if (const int left = timeout(); left > 0 && SDL_WaitEventTimeout(&event, left)) Handle(event);
}

// Takes the events SDL has queued, without pumping (SDL_PollEvent would pump each time).
void SdlHost::TakeEvents() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
}

void SdlHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // SDL has no signal handlers of its own here, so a quit comes from the close button
      // (which first reports the window's close) or from SDL finding the display gone.
      if (!close_asked_) services_.display_lost();
      Leave(0);
    case SDL_KEYDOWN:
      KeyDown(event.key);
      UpdateShift();
      break;
    case SDL_KEYUP: UpdateShift(); break;
    case SDL_TEXTINPUT: TextInput(event.text.text); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: presenter_.Invalidate(); break;
        case SDL_WINDOWEVENT_EXPOSED: presenter_.Expose(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: UpdateShift(); break;  // keys held are let go
        case SDL_WINDOWEVENT_CLOSE: close_asked_ = true; break;
        default: break;
      }
      break;
    default: break;
  }
}

void SdlHost::KeyDown(const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) ToggleFullscreen();
    text_scan_ = 0;
    return;
  }
  if (uint16_t code = sdlkeys::CodeOfKeyDown(key.keysym)) {
    PushKey(code);
    text_scan_ = 0;
    return;
  }
  // A typing key: its character comes with the SDL_TEXTINPUT that follows (as the layout and
  // any input method make it), so the key itself delivers nothing and is never seen twice.
  text_scan_ = sdlkeys::ScanOf(key.keysym.scancode);
}

// Typed text, layout- and input-method-aware. Each character becomes its code-page byte;
// a character the code page lacks is dropped. Input methods may commit several at once; only
// the first was typed on the key just pressed, so only it gets that key's scan code.
void SdlHost::TextInput(const char* utf8) {
  size_t n = SDL_strlen(utf8);
  size_t at = 0;
  while (at < n) {
    char32_t ch = 0;
    int used = codepage::DecodeUtf8(utf8 + at, n - at, &ch);
    if (used <= 0) break;  // SDL hands over well-formed UTF-8; stop at anything else
    at += static_cast<size_t>(used);
    int byte = codepage::FromUnicode(ch);
    if (byte < 0x20 || byte == 0x7F) continue;
    PushKey(static_cast<uint16_t>((text_scan_ << 8) | byte));
    text_scan_ = 0;
  }
}

void SdlHost::PushKey(uint16_t code) {
  if (machine_.kbd.queue.Offer(code)) ++inputs_;
}

// The shift byte follows SDL's modifier state. Scroll Lock (bit 4) and Insert (bit 7) are
// kept as they stand: SDL does not report them.
void SdlHost::UpdateShift() {
  uint8_t shift =
      static_cast<uint8_t>((machine_.kbd.shift & 0x90) | sdlkeys::ShiftByteOf(SDL_GetModState()));
  if (shift == machine_.kbd.shift) return;
  machine_.kbd.shift = shift;
  ++inputs_;
}

// Fullscreen takes the whole display the window is on. The window is also moved and sized to
// cover that display itself, because without a window manager (an X server started for this
// program alone, as a kiosk often is) nobody else would do it, and SDL would then draw a
// display-sized picture into a window of the old size. Leaving puts back the windowed place.
void SdlHost::ToggleFullscreen() {
  if (fullscreen_) {
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      return;
    }
  }
  fullscreen_ = !fullscreen_;
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  presenter_.Invalidate();
}

void SdlHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  bell_.Close();
  sleep_.Release();
  presenter_.Release();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

// The drivers that show a picture on a screen someone looks at. Left to itself SDL 2.26 falls
// back to its invisible "offscreen" driver where there is no display, and the program would
// then run unseen, deaf to keys, instead of saying that it has no graphics. Wayland is only
// tried where a Wayland session can be (its library prints an error otherwise). A driver the
// user names in SDL_VIDEODRIVER still wins: the environment outranks this hint.
void ChooseVideoDriver() {
  const bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// What both ways to a window share: SDL's video started with our hints.
bool StartVideo(const HostServices& services) {
  // SIGINT and SIGTERM are the machine's (InstallStopSignals); SDL's own would turn them into
  // a quit event that could not be told apart from a lost display.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  xlib::TakeOverIoErrors(services.display_lost);
  xlib::PreferOwnComposeTable();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Under X11 the window's framebuffer must be SDL's software one: with acceleration allowed,
  // SDL 2.26 puts it through OpenGL, which without a GPU is a CPU rasteriser costing far more
  // while the screen stands still. The other drivers have no software framebuffer and keep
  // SDL's default. Read when the window's surface is first made.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return true;
}

std::unique_ptr<Host> FinishHost(SDL_Window* window, const WindowOptions& o,
                                 const HostServices& services, SDL_Rect windowed,
                                 std::chrono::steady_clock::time_point start) {
  SDL_DisableScreenSaver();
  if (o.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  auto host = std::make_unique<SdlHost>(window, o, services, windowed, start);
  // A window nothing can be drawn into is no display; the host's end closes it and SDL.
  if (!host->CanDraw()) return nullptr;
  return host;
}

WindowOptions Checked(const WindowOptions& options) {
  WindowOptions o = options;
  if (!view::ValidRotation(o.rotate)) o.rotate = 0;
  if (o.scale < 0) o.scale = 0;
  return o;
}

// The window's size at the requested scale, centred, for windowed mode.
SDL_Rect WindowedPlace(const WindowOptions& o, int scale) {
  const view::Size size = view::TurnedSize(o.rotate);
  return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w * scale, size.h * scale};
}

}  // namespace

std::unique_ptr<Host> MakeSdlHost(const WindowOptions& options, const HostServices& services) {
  const auto start = std::chrono::steady_clock::now();
  const WindowOptions o = Checked(options);
  ChooseVideoDriver();
  if (!StartVideo(services)) return nullptr;
  SDL_Rect usable{0, 0, view::kPictureWidth, view::kPictureHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  const SDL_Rect windowed =
      WindowedPlace(o, view::FitScale(o.scale, {usable.w, usable.h}, o.rotate));
  SDL_Rect place = windowed;
  SDL_Rect display;
  if (o.fullscreen && SDL_GetDisplayBounds(0, &display) == 0)
    place = display;  // see ToggleFullscreen
  Uint32 flags = SDL_WINDOW_SHOWN | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("KOVANE", place.x, place.y, place.w, place.h, flags);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  return FinishHost(window, o, services, windowed, start);
}

}  // namespace platform

// The module's one entry point (platform::MakeWindowHostFn), looked up by name when kovane opens
// a window.
extern "C" __attribute__((visibility("default"))) platform::Host* kovane_make_window_host(
    const platform::WindowOptions* options, const platform::HostServices* services) {
  return platform::MakeSdlHost(*options, *services).release();
}
