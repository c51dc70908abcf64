// The boundary between our DOS machine and whatever presents it: an SDL2 window or the
// scripted headless host. The machine model (surface, text screen, keyboard) lives in
// machine::Machine; a host reads it to present and writes keys and the shift state into it.
#pragma once
#include <chrono>
#include <ctime>
#include <cstdint>

namespace machine {

struct Machine;

class Host {
 public:
  virtual ~Host() = default;

  // Called by detectgraph, once per graphics set-up: can this host show the graphics screen?
  // Must not block.
  virtual bool HasDisplay() = 0;

  // The machine clock, in milliseconds since the program started. Never goes back. Cheap;
  // called often. Every wait and the page ticks run on it, never on the wall clock.
  virtual int64_t NowMs() = 0;

  // The wall-clock time now, in milliseconds since the Unix epoch; gettime and getdate read it
  // each time the date or time is drawn. A host on the real clock reads the system's wall clock
  // at every call, so that a clock set by NTP, by hand or after a suspend shows at once; it may
  // jump either way and is never used to time anything. A host on a virtual clock returns its
  // chosen start plus NowMs(), so its wall time moves with its clock and with nothing else.
  virtual int64_t WallMs() = 0;

  // Blocks until NowMs() >= deadline_ms. With wake_on_input it returns as soon as input (a key
  // or a change of the shift state) has reached the machine, which may be before the deadline.
  // The only place besides WaitForInput where the host presents a changed screen and takes
  // events. Must not spin: it sleeps in the host's event wait.
  virtual void WaitUntil(int64_t deadline_ms, bool wake_on_input) = 0;

  // Blocks until input has reached the machine. When no input can ever come (the headless
  // script has run out) it ends the program; it never returns without new input.
  virtual void WaitForInput() = 0;

  // Takes events that are due now into the machine, without blocking and without presenting.
  // Called by the key test and the shift-state read.
  virtual void Poll() = 0;

  // Poll for long work between waits (PollWhileBusy): the same, except that it never moves a
  // virtual clock, so that how fast the machine works cannot change what a scripted run shows.
  virtual void PollBusy() { Poll(); }

  // Sounds the bell (byte 7 written to the console). Must not block for long.
  virtual void Bell() = 0;

  // Called once just before the process ends, from machine::Exit: release the window, flush
  // pending output. Must not call back into the machine's waits.
  virtual void Shutdown() {}

  // The status the process ends with, given the one the system ends it with: a host that could
  // not deliver output it was asked for (a screenshot of the headless script) makes it fail.
  virtual int FinalStatus(int status) { return status; }

  // Any thread: makes a wait in progress end its sleep and give the remote services their turn
  // (RemoteTurn below) at once, so that their keys are not held until the next deadline.
  virtual void Wake() {}
};

// The remote services (web console, fleet link) at the host's waits. The program sets the turn
// before the first wait; every host calls RemoteTurn on the main thread in each of its waits,
// after it presented. The turn publishes the screen when it changed and offers the keys the
// services pushed to the machine's key port, as the host's own keys; it returns how many the
// port took. Unset: nothing, 0.
using RemoteTurnFn = int (*)();
void SetRemoteTurn(RemoteTurnFn turn);
int RemoteTurn();
bool RemoteTurnSet();

// The system's wall clock as WallMs() gives it, for the hosts on the real clock.
inline int64_t SystemWallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The local time of the current host's wall clock (WallMs), with the hundredths of its second
// in *hundredths when asked. The time zone is read again each time: a zone changed while the
// board runs (timedatectl set-timezone) counts from the next look.
struct tm LocalWallTime(int* hundredths = nullptr);

// The host in use. Before SetHost is called, a built-in null host serves: a virtual clock
// that jumps to each deadline, a display, and no input (WaitForInput ends the program).
Host& CurrentHost();
void SetHost(Host* host);

// For long work that never waits (a run skipping thousands of entries, a file of NUL bytes):
// looks at the host (PollBusy: the stop request, keys, window events) once kBusyPollMs of real
// time have passed since this last did. The real clock, not the host's: a virtual clock stands
// still while the program works. One clock read: call it once per block or entry.
constexpr int64_t kBusyPollMs = 50;
void PollWhileBusy();

// Ends the process with the given status: runs the registered quit hook (the system closes
// its files there), shuts the host down, then exits. Used for the window's close button,
// SIGTERM/SIGINT and the headless script's end. Never returns.
[[noreturn]] void Exit(int status);
void SetQuitHook(void (*hook)());

// Ends the process at once when the window system's connection has gone (the X server or the
// compositor ended, the display device went away): one line on standard error and
// _exit(kStatusDisplayLost). No exit handler and no host teardown runs, since talking to a dead
// connection can block or spin for ever; the system writes its files whole or not at all
// (the settings are renamed into place), so nothing written is lost by this.
[[noreturn]] void ExitDisplayLost();

// Non-zero, so that a unit restarting the board on failure restarts it.
constexpr int kStatusDisplayLost = 6;
constexpr int kStatusStopDeadline = 5;

// ---- the window modules (kovane-x11.so, kovane-sdl.so): loaded only when a window is wanted,
// they link nothing of the executable, so what follows is their whole interface with the process.

struct WindowOptions {
  int scale = 0;  // integer scale; 0: the largest that fits the screen
  bool fullscreen = false;
  int rotate = 0;  // 0, 90, 180 or 270 degrees, applied at presentation
};

// What the loading process hands the module: the one machine the window presents and feeds
// keys into, and the process's stop flag and exit (hosts/stop_signals.h, Exit above).
struct HostServices {
  Machine* machine;
  bool (*stop_requested)();
  void (*exit)(int status);  // never returns
  void (*display_lost)();    // ExitDisplayLost below; never returns
  int (*remote_turn)();      // RemoteTurn above
};

// The module's entry point, looked up by kWindowHostEntry: opens the window and returns its
// host (owned by the caller), or nullptr when no display can be opened. Does not print.
using MakeWindowHostFn = Host* (*)(const WindowOptions* options, const HostServices* services);
inline constexpr char kWindowHostEntry[] = "kovane_make_window_host";

}  // namespace machine
