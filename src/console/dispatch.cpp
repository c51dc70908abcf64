// ExecCmd: the menu loop and its table of transitions.
#include "console/dispatch.h"

#include "console/menu.h"
#include "console/programme.h"
#include "core/state.h"
#include "display/run.h"

namespace kovane {
namespace {

// One row per choice a menu offers: the menu, the hot key, what it does, where it leads.
struct Transition {
  MenuTable menu;
  uint8_t choice;
  void (*action)();
  MenuTable next;
};

void Browse() { SelectNews(); }
void Run() {
  if (g.bsProg) StartRun();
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

void ExecCmd() {
  MenuTable menu = TC;
  for (;;) {
    const uint8_t choice = GetMenu(menu);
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

}  // namespace kovane
