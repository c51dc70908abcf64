// Graphics mode and screen geometry: the set-up every run (and the title screen) starts with,
// and the cursor's pixel position.
#pragma once
#include <cstdint>

namespace sys {

// The message shown on a machine without usable graphics (code-page bytes).
extern const char ERR_NOGRAPH[];

// Enters graphics mode and derives every metric from g.CharSize; hides the text colour.
// Returns the surface's result code (0 or negative). Does not return when there is no usable
// graphics mode (prints ERR_NOGRAPH, exit status 0).
int16_t InitSystem();

// g.iXPos, g.iYPos from g.CharNo, g.LineNo.
void GetCharPos();

}  // namespace sys
