// ExecCmd: the menu loop and its table of transitions.
#include "system/console/dispatch.h"
#include "system/console/dialogs.h"

#include "system/console/menu.h"
#include "system/console/programme.h"
#include "system/state/state.h"
#include "system/display/run.h"
#include "system/schedule/board_schedule.h"
#include "machine/host.h"

namespace sys {
namespace {

// One row per choice a menu offers: the menu, the hot key, what it does, where it leads.
struct Transition {
  MenuTable menu;
  uint8_t choice;
  void (*action)();
  MenuTable next;
};

constexpr int64_t kRetryMs = 10000;

// An unattended board (--autorun) never parks at the menu. Its run repeats the programme (see
// SetRunRepeats) and so returns only for the operator's stop or when whole passes showed
// nothing; and when the programme could not be opened, or showed nothing, every menu tries
// again every kRetryMs, opening the programme file afresh (a disk mounted late, a file
// written since). The operator's T or Esc ends all that for good.
bool autorun = false;
bool retry_pending = false;
MenuRetry retry{0, nullptr};

void ScheduleRetry() {
  if (!autorun) return;
  retry_pending = true;
  retry.due_ms = machine::CurrentHost().NowMs() + kRetryMs;
}

bool AttemptRetry() {
  ScheduleRetry();  // the next attempt, should this one fail
  if (!ReopenProgramme()) return false;
  g.fNew = 1;  // a programme opened afresh starts at its first entry
  return true;
}

void Browse() { SelectNews(); }
void Run() {
  // With a schedule the run opens the programme in force itself.
  if (!g.bsProg && !ScheduleOn()) {
    ScheduleRetry();
    return;
  }
  StartRun();
  if (RunStoppedByOperator()) {
    SetAutorun(false);
  } else {
    ScheduleRetry();
  }
}

const Transition kTransitions[] = {
    {TC, 'D', nullptr, DC},
    {TC, 'T', nullptr, CT},
    {TC, 'B', Browse, TC},
    {TC, 'C', Run, TC},
    {CT, 'M', OpenProgrammeDialog, CT},
    {CT, 'L', ListFilesDialog, CT},
    {DC, 'T', PageTimeDialog, DC},
    {DC, 'M', ColourDialog, DC},
    {DC, 'P', MagnificationDialog, DC},
    {DC, 'G', SaveSettingsDialog, DC},
    {DC, 'D', ReadSettingsDialog, DC},
};

}  // namespace

void SetAutorun(bool on) {
  autorun = on;
  retry_pending = false;
  retry.attempt = &AttemptRetry;
  SetRunRepeats(on);
}

bool AutorunOn() { return autorun; }

void ExecCmd() {
  MenuTable menu = TC;
  for (;;) {
    g.waiting = menu == TC ? Waiting::MainMenu : Waiting::Other;
    const uint8_t choice = GetMenu(menu, autorun && retry_pending ? &retry : nullptr);
    g.waiting = Waiting::Other;
    if (choice == kMenuRetry) {
      Run();
      menu = TC;
      continue;
    }
    if (menu == TC && choice == 'N') {
      CloseFiles();
      return;
    }
    MenuTable next = TC;  // Esc, from any menu
    for (const Transition& t : kTransitions) {
      if (t.menu == menu && t.choice == choice) {
        if (t.action) t.action();
        next = t.next;
        break;
      }
    }
    menu = next;
  }
}

}  // namespace sys
