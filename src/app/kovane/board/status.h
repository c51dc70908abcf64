// What the board publishes to its remote services after presenting a change: its status and
// the picture of the screen. Built on the main thread from the system's state and the machine;
// the services only ever see the copies.
#pragma once
#include <memory>
#include <string>

#include "remote/board_link.h"
#include "remote/board_status.h"

namespace app::kovane::board {

// The status as it stands: mode, programme, news file, page of the file, countdown, settings,
// the schedule rule in force, the screen's mode, the folder the web console lists, and what
// keeps the board from showing its programme.
remote::BoardStatus CurrentStatus();

// The folder the web console lists and writes (the programme's), as the board was given it; the
// status record names its real path, which follows a link that kovane-sync points elsewhere.
void SetContentFolder(const std::string& folder);

// The screen as the window shows it: graphics 640x480 through the palette, text mode 640x400
// with the loaded font (the hosts' own text-mode drawing).
std::shared_ptr<const remote::Picture> ScreenPicture();

}  // namespace app::kovane::board
