// The bulletin run over a programme's news files, and its observer.
#pragma once
#include <cstdint>

namespace sys {

// The run: requires an open programme file (g.bsProg).
void StartRun();
// Reads the next programme entry into g.cNews and opens it as g.bsNews: 1 opened, -1 not
// openable, 0 no further entry.
int16_t GetNews();

// A watcher of the run, for tools that render a programme page by page without waiting.
struct RunObserver {
  // Called once per page while it is up: revealed, with the first countdown drawn.
  void (*page_shown)(void* context) = nullptr;
  // Called once per page when its wait has ended (ran out, a key, the operator's stop), before
  // the text area is cleared for the next.
  void (*page_ended)(void* context) = nullptr;
  void* context = nullptr;
  // End the run where the programme would start again from its first entry (a programme
  // without a final line end), as if it had ended there.
  bool stop_at_wrap = false;
  // End the run, as the operator's stop would, at the first page end or blank tick at which
  // the machine's wall clock has reached this time (Unix milliseconds); -1: never.
  int64_t until_wall_ms = -1;
  // Called when the schedule puts another show on the screen (and once at the run's start with
  // a schedule): sys::ShowOnScreen() tells which.
  void (*show_changed)(void* context) = nullptr;
};
// The observer in use (the caller keeps it alive), or nullptr for none, the default.
void SetRunObserver(const RunObserver* observer);

// The news name the control board shows while the alert is up.
inline constexpr const char* kAlertNewsName = "KHAN CAP";
// True while the alert's pages are being laid out and shown (g.cNews then holds kAlertNewsName).
bool ShowingAlert();

// An unattended board's run (on: --autorun until the operator stops it): a programme that
// comes to its end starts again at its first entry at once, as one without a final line end
// does. The run then returns only for the operator's stop or when whole passes show nothing.
void SetRunRepeats(bool on);
// True when the last StartRun ended with the operator's stop (T or Esc), also when it left
// nothing to resume.
bool RunStoppedByOperator();

}  // namespace sys
