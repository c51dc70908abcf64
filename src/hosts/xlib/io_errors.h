// Xlib's fatal I/O error (the server ended or the socket broke) turned into the process's
// display loss, for both window modules.
#pragma once

namespace hosts::xlib {

// Takes over Xlib's fatal I/O error handler (its default calls exit(), whose exit handlers
// then talk to the dead server). Process-wide, for every connection of the process; call
// before a connection is opened, so that no moment is left uncovered. `lost` ends the process
// and never returns. Also ignores SIGPIPE, so that writing to a dead connection is an I/O error.
void TakeOverIoErrors(void (*lost)());

}  // namespace hosts::xlib
