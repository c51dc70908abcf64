// The stop asked for by SIGTERM, SIGINT or SIGHUP. InstallStopSignals sets the handlers; the
// handler only sets an async-signal-safe flag. Every host looks at StopRequested() at each wait
// and then leaves through machine::Exit(0), so the system's files are closed and nothing is
// half written. The handlers do not restart system calls, so a host's sleep is cut short by the
// signal. If the process has not ended 5 s after the first of them, it ends with
// _exit(kStatusStopDeadline) and a line on standard error, wherever it was stuck.
#pragma once

namespace hosts {

void InstallStopSignals();
bool StopRequested();

}  // namespace hosts
