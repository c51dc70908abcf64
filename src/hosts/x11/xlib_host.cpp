// The window host under X11, on plain Xlib: one connection, one thread (the main one), no
// toolkit. The window is up, with keys, at its opening; every wait takes the connection's
// events when it has any, presents what changed and sleeps in poll() on the connection (and
// on a descriptor that Wake writes from other threads) until the deadline, the next blink
// phase or input.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "machine/host.h"
#include "machine/machine.h"
#include "hosts/notify/service_notify.h"
#include "hosts/picture/view.h"
#include "hosts/x11/keyboard.h"
#include "hosts/x11/presenter.h"
#include "hosts/x11/window.h"
#include "hosts/xlib/compose_table.h"
#include "hosts/xlib/io_errors.h"

namespace hosts::x11 {
namespace {

// A stop signal only sets a flag and cuts the sleep short; a signal that comes just before the
// sleep starts is seen within this much.
constexpr int64_t kStopCheckMs = 500;

constexpr int64_t kNever = INT64_MAX;

// A connection seen quiet this recently is taken as still quiet: a held page's tick looks at
// the keyboard twice and waits again within a few microseconds of its wake, and each look would
// otherwise be a system call. Input is at most this much later for it.
constexpr int64_t kQuietForUs = 1000;

// The X server's screen saver (and its power saving) is put off this often, as SDL did.
constexpr int64_t kScreenSaverResetMs = 30000;

constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | FocusChangeMask;

class XlibHost final : public machine::Host {
 public:
  XlibHost(Display* display, const machine::WindowOptions& options,
           const machine::HostServices& services, std::string compose_table)
      : services_(services),
        machine_(*services.machine),
        display_(display),
        options_(options),
        compose_table_(std::move(compose_table)),
        start_(std::chrono::steady_clock::now()) {}
  ~XlibHost() override { Shutdown(); }

  bool Open();
  bool HasDisplay() override { return true; }
  int64_t NowMs() override { return NowUs() / 1000; }
  int64_t WallMs() override { return machine::SystemWallMs(); }
  void WaitUntil(int64_t deadline_ms, bool wake_on_input) override {
    Wait(deadline_ms, wake_on_input);
  }
  void WaitForInput() override { Wait(kNever, true); }
  void Poll() override {
    if (services_.stop_requested()) Leave(0);
    LookAtDisplay();
    notifier_.Alive(NowMs());
  }
  // The X server's bell (with XKB, desktops play their sound for it); never waits.
  void Bell() override { XkbBell(display_, window_->id(), 0, None); }
  void Shutdown() override;
  void Wake() override {  // any thread
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }

 private:
  int64_t NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  [[noreturn]] void Leave(int status) {
    services_.exit(status);
    std::abort();  // exit does not return
  }
  void Wait(int64_t deadline_ms, bool wake_on_input);
  int64_t NextWakeMs(int64_t now_ms) const;
  void SleepUntil(int64_t until_ms);
  void LookAtDisplay();
  void TakeEvents();
  void Handle(XEvent& event);
  void OnKeyPress(XKeyEvent& event);
  void TextInput(const char* utf8, int length, uint8_t scan);
  void PushKey(uint16_t code);
  void UpdateShift();

  const machine::HostServices services_;
  machine::Machine& machine_;
  Display* display_;
  const machine::WindowOptions options_;
  const std::string compose_table_;  // the board's Compose table when Xlib was handed it
  const std::chrono::steady_clock::time_point start_;
  std::unique_ptr<BoardWindow> window_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Presenter> presenter_;
  notify::ServiceNotifier notifier_;
  int wake_fd_ = -1;                  // an eventfd written by Wake
  bool exposed_ = false;              // the server has shown the window: drawing is seen
  int64_t quiet_us_ = INT64_MIN / 2;  // when the connection was last seen with nothing unread
  int64_t saver_reset_ms_ = INT64_MIN / 2;
  uint64_t inputs_ = 0;  // keys pushed and shift changes so far: a wait for input watches it
  bool shut_down_ = false;
};

bool XlibHost::Open() {
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return false;
  window_ = std::make_unique<BoardWindow>();
  if (!window_->Open(display_, options_, kWindowEvents)) return false;
  keyboard_ = std::make_unique<Keyboard>();
  if (const long more = keyboard_->Open(display_, window_->id(), compose_table_))
    XSelectInput(display_, window_->id(),
                 kWindowEvents | ExposureMask | StructureNotifyMask | more);
  presenter_ = std::make_unique<Presenter>(*window_, options_.scale, options_.rotate);
  XFlush(display_);
  return true;
}

// The one loop every wait runs: take events, present what changed, and sleep until the
// deadline, the next blink phase or input, whichever comes first.
void XlibHost::Wait(int64_t deadline_ms, bool wake_on_input) {
  const uint64_t inputs_at_start = inputs_;
  for (;;) {
    if (services_.stop_requested()) Leave(0);
    LookAtDisplay();
    const int64_t now = NowMs();
    if (now - saver_reset_ms_ >= kScreenSaverResetMs) {
      XResetScreenSaver(display_);
      saver_reset_ms_ = now;
    }
    // Until the server shows the window, pixels put into it are lost; its first Expose draws.
    const bool text = machine_.mode == machine::DisplayMode::Text;
    const bool queued =
        exposed_ && presenter_->Present(
                        machine_, text ? picture::WindowPhaseAt(now) : picture::TextRenderPhase{});
    notifier_.Presented(now);
    inputs_ += static_cast<uint64_t>(services_.remote_turn());
    if ((wake_on_input && inputs_ != inputs_at_start) || now >= deadline_ms) {
      if (queued) XFlush(display_);
      return;
    }
    SleepUntil(std::min(deadline_ms, NextWakeMs(now)));
  }
}

int64_t XlibHost::NextWakeMs(int64_t now_ms) const {
  int64_t next = now_ms + kStopCheckMs;
  if (machine_.mode == machine::DisplayMode::Text)
    next = std::min(next, (now_ms / picture::kCursorPhaseMs + 1) * picture::kCursorPhaseMs);
  return next;
}

// The timeout is rounded up to whole milliseconds, so that a wait never ends a little early
// and then spins on a zero timeout. What is queued is sent first: a sleep must not hold it.
void XlibHost::SleepUntil(int64_t until_ms) {
  const int64_t left_us = until_ms * 1000 - NowUs();
  const int timeout = static_cast<int>(std::clamp<int64_t>((left_us + 999) / 1000, 0, INT_MAX));
  if (timeout == 0) return;
  quiet_us_ = INT64_MIN / 2;  // whatever ends the sleep, the next look is a real one
  XFlush(display_);
  // Replies read by a round trip (a key's lock state) can bring events into Xlib's queue,
  // where the descriptor no longer shows them.
  if (XEventsQueued(display_, QueuedAlready) > 0) return;
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeout);
  if (ready == 0) quiet_us_ = NowUs();
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
  }
}

// The display's hang-up ends the program here, at every look (a sleep that ran out saw the
// connection quiet, and so did a look less than kQuietForUs ago).
void XlibHost::LookAtDisplay() {
  const int64_t now_us = NowUs();
  if (now_us - quiet_us_ < kQuietForUs && XEventsQueued(display_, QueuedAlready) == 0) return;
  pollfd p{ConnectionNumber(display_), POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) p.revents = 0;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) services_.display_lost();
  if ((p.revents & POLLIN) || XEventsQueued(display_, QueuedAlready) > 0) TakeEvents();
  quiet_us_ = now_us;
}

// XPending reads what the connection holds; a connection that broke is Xlib's I/O error,
// which ends the program as a lost display (hosts/xlib/io_errors.h).
void XlibHost::TakeEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    Handle(event);
  }
}

void XlibHost::Handle(XEvent& event) {
  if (presenter_->Completed(event) || keyboard_->Filter(event)) return;
  switch (event.type) {
    case KeyPress: OnKeyPress(event.xkey); break;
    case KeyRelease:
      keyboard_->Release(event.xkey);
      UpdateShift();
      break;
    case FocusIn:
      keyboard_->TakeFocus();
      UpdateShift();
      break;
    case FocusOut:  // keys held are let go
      keyboard_->LoseFocus();
      UpdateShift();
      break;
    case Expose:
      if (event.xexpose.count == 0) {
        exposed_ = true;
        presenter_->Redraw();
      }
      break;
    case ConfigureNotify:
      if (window_->Configured(event.xconfigure)) presenter_->Redraw();
      break;
    case ClientMessage:
      if (window_->CloseAsked(event.xclient)) Leave(0);
      break;
    case MappingNotify: keyboard_->MappingChanged(event.xmapping); break;
    default: break;
  }
}

void XlibHost::OnKeyPress(XKeyEvent& event) {
  const Keyboard::Typed typed = keyboard_->Press(event);
  if (typed.fullscreen) {
    window_->ToggleFullscreen();
    presenter_->Redraw();
  } else if (typed.code) {
    PushKey(typed.code);
  } else {
    TextInput(typed.text, typed.length, typed.scan);
  }
  UpdateShift();
}

// Typed text, layout- and input-method-aware (x11::CodesOfText).
void XlibHost::TextInput(const char* utf8, int length, uint8_t scan) {
  uint16_t codes[sizeof Keyboard::Typed::text];
  const int n = x11::CodesOfText(utf8, length, scan, codes, static_cast<int>(std::size(codes)));
  for (int i = 0; i < n; ++i) PushKey(codes[i]);
}

void XlibHost::PushKey(uint16_t code) {
  if (machine_.kbd.queue.Offer(code)) ++inputs_;
}

// Scroll Lock (bit 4) and Insert (bit 7) are kept as they stand: the keyboard does not say.
void XlibHost::UpdateShift() {
  const auto shift = static_cast<uint8_t>((machine_.kbd.shift & 0x90) | keyboard_->ShiftByte());
  if (shift == machine_.kbd.shift) return;
  machine_.kbd.shift = shift;
  ++inputs_;
}

// What holds the server's resources goes first, then the connection, whose closing destroys
// the window.
void XlibHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  presenter_.reset();
  keyboard_.reset();
  window_.reset();
  XCloseDisplay(display_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

}  // namespace
}  // namespace hosts::x11

// The module's entry point (machine::MakeWindowHostFn): nullptr when there is no X display
// or its visual does not suit the picture; the loader then tries kovane-sdl.so, which may
// still find another way to a screen.
extern "C" __attribute__((visibility("default"))) machine::Host* kovane_make_window_host(
    const machine::WindowOptions* options, const machine::HostServices* services) {
  machine::WindowOptions o = *options;
  if (!hosts::picture::ValidRotation(o.rotate)) o.rotate = 0;
  if (o.scale < 0) o.scale = 0;
  hosts::xlib::TakeOverIoErrors(services->display_lost);
  std::string compose_table = hosts::xlib::PreferOwnComposeTable();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  auto host =
      std::make_unique<hosts::x11::XlibHost>(display, o, *services, std::move(compose_table));
  if (!host->Open()) return nullptr;  // the host's end closes the connection
  return host.release();
}
