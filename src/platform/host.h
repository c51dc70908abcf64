// The boundary between our DOS machine and whatever presents it: an SDL2 window or the
// scripted headless host. The machine model (surface, text screen, keyboard) lives in
// platform::Machine; a host reads it to present and writes keys and the shift state into it.
#pragma once
#include <cstdint>

namespace platform {

class Host {
 public:
  virtual ~Host() = default;

  // Called by detectgraph, once per graphics set-up: can this host show the graphics screen?
  // Must not block.
  virtual bool HasDisplay() = 0;

  // The machine clock, in milliseconds since the program started. Never goes back. Cheap;
  // called often.
  virtual int64_t NowMs() = 0;

  // Wall-clock time of clock 0, in milliseconds since the Unix epoch. gettime and getdate add
  // NowMs() to it and convert to local time.
  virtual int64_t EpochAtStartMs() = 0;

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

  // Called once just before the process ends, from platform::Exit: release the window, flush
  // pending output. Must not call back into the machine's waits.
  virtual void Shutdown() {}
};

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

// The stop asked for by SIGTERM or SIGINT (InstallStopSignals sets the handlers; the handler
// only sets an async-signal-safe flag). Every host looks at StopRequested() at each wait and
// then leaves through Exit(0), so the system's files are closed and nothing is half written.
// The handlers do not restart system calls, so a host's sleep is cut short by the signal.
void InstallStopSignals();
bool StopRequested();

}  // namespace platform
