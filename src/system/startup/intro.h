// The title screen shown once at start-up; also the program's first graphics set-up.
#pragma once

namespace sys {

// Draws the title and the credits, waits for one key, and leaves the console in text mode
// with the console font loaded. Does not return on a machine without usable graphics.
void Intro();

}  // namespace sys
