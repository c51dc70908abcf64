// SIGTERM, SIGINT and SIGHUP turned into a flag that the hosts' waits look at, with a deadline
// behind it for the case where the clean path itself cannot finish.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <initializer_list>

#include "hosts/stop_signals.h"
#include "machine/host.h"

namespace hosts {
namespace {

volatile std::sig_atomic_t stop_requested = 0;

// Written once by the handler and never read, so it stays readable from the stop on. A flag
// alone cannot wake a wait that looked at it just before the signal came, nor one in another
// thread than the one the signal was delivered to; a descriptor in the wait's poll set can.
int stop_fd = -1;

// The clean end normally takes milliseconds. A display that has stopped answering (a stopped
// X server blocks the window system's round trip for ever, deaf to signals) or a hung file
// system must still not keep the process from ending, so the first stop signal arms a timer.
constexpr unsigned kStopDeadlineSeconds = 5;

extern "C" void OnStopSignal(int) {
  if (stop_requested) return;  // a second signal neither re-arms nor shortens the deadline
  stop_requested = 1;
  const int saved_errno = errno;  // the interrupted code may be about to read it
  const uint64_t one = 1;
  if (stop_fd >= 0) (void)!::write(stop_fd, &one, sizeof one);
  errno = saved_errno;
  alarm(kStopDeadlineSeconds);
}

// Only async-signal-safe calls: the process may be stuck anywhere, even inside the window
// system's library, so no exit handler runs.
extern "C" void OnStopDeadline(int) {
  static const char kLine[] =
      "kovane: the program did not end within 5 s of the stop signal: ending at once\n";
  (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  ::_exit(machine::kStatusStopDeadline);
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes at once
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
  if (stop_fd < 0) stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Install(SIGALRM, OnStopDeadline);
  // A hang-up (the terminal or the unit's tty going away) ends the program like a stop.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) Install(signal, OnStopSignal);
}

bool StopRequested() { return stop_requested != 0; }

int StopSignalFd() { return stop_fd; }

}  // namespace hosts
