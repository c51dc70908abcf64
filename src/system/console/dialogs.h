// The setting dialogs and the programme dialogs of the console menus.
#pragma once

namespace sys {

// Each runs in the menu window GetMenu has just drawn.
void PageTimeDialog();
void ColourDialog();
void MagnificationDialog();
void SaveSettingsDialog();
void ReadSettingsDialog();
void OpenProgrammeDialog();
void ListFilesDialog();

}  // namespace sys
