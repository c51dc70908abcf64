// The character a keysym types, as Xlib's UTF-8 lookup gives it, for the window that opens no
// input method: Latin-1 keysyms are their character, Unicode keysyms (0x01000000 + the
// character) theirs, and the older keysyms of the code page's letters (Abreve, dstroke,
// itilde...) come from a table of their own.
#pragma once
#include <X11/X.h>

namespace hosts::x11 {

// The character, or 0 for a keysym that types none the board can show.
char32_t CharacterOfKeysym(KeySym keysym);

}  // namespace hosts::x11
