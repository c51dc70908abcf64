// The SDL2 window host's waits, events, keys and fullscreen toggle.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <climits>

#include "hosts/picture/view.h"
#include "hosts/sdl/keys.h"
#include "text/codepage.h"

namespace hosts::sdl {
namespace {

// A stop signal only sets a flag, and SDL's event wait goes back to sleep when a signal cuts
// it short; so no sleep lasts longer than this, and a SIGTERM is obeyed within half a second.
// (Text mode wakes more often anyway, for its blink.)
constexpr int64_t kStopCheckMs = 500;

// SDL does deferred work of its own in its event pump (a focus change settles 200 ms after
// its event; the screen saver is put off again every 30 s), so the pump, skipped on wakes
// that find the connection quiet, still runs at least this often.
constexpr int64_t kPumpAtLeastMs = 1000;

// A connection seen quiet this recently is taken as still quiet: a held page's tick looks at
// the keyboard twice and waits again within a few microseconds of its wake, and each look would
// otherwise be a system call. Input is at most this much later for it.
constexpr int64_t kQuietForUs = 1000;

}  // namespace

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
    const bool text = machine_.mode == machine::DisplayMode::Text;
    const bool queued = presenter_.Present(
        machine_, text ? picture::WindowPhaseAt(now) : picture::TextRenderPhase{});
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
  const sdl::DisplayLink::State display = link_.Look();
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
  if (machine_.mode == machine::DisplayMode::Text)
    next = std::min(next, (now_ms / picture::kCursorPhaseMs + 1) * picture::kCursorPhaseMs);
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
    const sdl::X11Sleep::Woke woke = sleep_.Sleep(timeout());
    if (woke == sdl::X11Sleep::Woke::Time) quiet_us_ = NowUs();
    if (woke != sdl::X11Sleep::Woke::Pushed) return;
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
  if (uint16_t code = sdl::CodeOfKeyDown(key.keysym)) {
    PushKey(code);
    text_scan_ = 0;
    return;
  }
  // A typing key: its character comes with the SDL_TEXTINPUT that follows (as the layout and
  // any input method make it), so the key itself delivers nothing and is never seen twice.
  text_scan_ = sdl::ScanOf(key.keysym.scancode);
}

// Typed text, layout- and input-method-aware. Each character becomes its code-page byte;
// a character the code page lacks is dropped. Input methods may commit several at once; only
// the first was typed on the key just pressed, so only it gets that key's scan code.
void SdlHost::TextInput(const char* utf8) {
  size_t n = SDL_strlen(utf8);
  size_t at = 0;
  while (at < n) {
    char32_t ch = 0;
    int used = text::DecodeUtf8(utf8 + at, n - at, &ch);
    if (used <= 0) break;  // SDL hands over well-formed UTF-8; stop at anything else
    at += static_cast<size_t>(used);
    int byte = text::FromUnicode(ch);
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
      static_cast<uint8_t>((machine_.kbd.shift & 0x90) | sdl::ShiftByteOf(SDL_GetModState()));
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

}  // namespace hosts::sdl
