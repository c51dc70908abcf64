// The board's remote side, wired by the program: the journal, and with --web the web console
// with the board link's turn at the host's waits.
#pragma once
#include <string>

#include "app/kovane/options.h"

namespace app::kovane::board {

// After the host is installed, before the system starts. False with *error when the console
// cannot start (a bad address, users file or certificate); the program then ends.
bool StartRemote(const Options& options, std::string* error);

}  // namespace app::kovane::board
