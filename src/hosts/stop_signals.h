// The stop asked for by SIGTERM, SIGINT or SIGHUP. InstallStopSignals sets the handlers; the
// handler only sets an async-signal-safe flag and makes StopSignalFd() readable. Every host
// looks at StopRequested() at each wait and then leaves through machine::Exit(0), so the
// system's files are closed and nothing is half written. The handlers do not restart system
// calls, so a host's sleep is cut short by the signal. If the process has not ended 5 s after
// the first of them, it ends with _exit(kStatusStopDeadline) and a line on standard error,
// wherever it was stuck.
#pragma once

namespace hosts {

void InstallStopSignals();
bool StopRequested();
// A descriptor that becomes readable at the stop request and stays so (never read it): a host
// that sleeps in poll() adds it, so that a signal that came after its last look at
// StopRequested(), or that another thread took, still ends the sleep. -1 before
// InstallStopSignals (or if it could not be made).
int StopSignalFd();

}  // namespace hosts
