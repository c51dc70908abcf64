// The window's Compose table: the system's one, cut down to the sequences that can end in a
// character of the code page (made at build time by tools/composegen, installed beside this
// module as kovane-compose). Xlib parses the whole table of the locale, some 5,700 sequences,
// when a window host opens the input method; the smaller table starts sooner
// and holds less memory, and every dead key and Compose-key sequence whose character the board
// can show still works.
#pragma once

namespace hosts::xlib {

// Hands Xlib the module's table through XCOMPOSEFILE, before the input method is opened. Leaves alone a
// table the user chose (XCOMPOSEFILE already set, or a ~/.XCompose), a locale that is not UTF-8
// (the table is in UTF-8), and an installation without the table.
void PreferOwnComposeTable();

}  // namespace hosts::xlib
