// The machine's screen put into the first stage's window with XPutImage, drawn by the same
// routine as SDL's presenter draws it (hosts/picture/blocks.h), so that SDL's first present
// over it changes no pixel.
#pragma once
#include <cstdint>

#include "machine/machine.h"
#include "hosts/x11/first_window.h"

namespace platform::x11 {

// Waits (at most wait_ms) until the server has shown the window (its first Expose), then puts
// the picture as the machine's screen stands at now_ms (the text mode's blink phase) and
// flushes. A window still not shown by then gets the picture all the same: it may be lost,
// and SDL's first present draws it again.
void PutFirstPicture(const FirstWindow& window, const WindowOptions& options,
                     const Machine& machine, int64_t now_ms, int wait_ms);

}  // namespace platform::x11
