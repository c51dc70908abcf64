// The operator's command loop: menus, the setting dialogs, the programme operations and the
// run, until N in the main menu.
#pragma once

namespace sys {

void ExecCmd();

// --autorun: the board keeps itself running with nobody at the console, until the operator
// stops a run with T or Esc (from then on the menus behave as without it).
void SetAutorun(bool on);
bool AutorunOn();

}  // namespace sys
