// The window's Compose table: the system's one, cut down to the sequences that can end in a
// character of the code page (made at build time by tools/composegen, installed beside this
// module as kovane-compose). Xlib parses the whole table of the locale, some 5,700 sequences,
// when a window host opens the input method; the smaller table starts sooner
// and holds less memory, and every dead key and Compose-key sequence whose character the board
// can show still works.
// The Xlib window host goes further: where Xlib's input method would do nothing but compose
// from this table, it composes from it itself and opens none (hosts/x11/keyboard.h).
#pragma once
#include <string>

namespace hosts::xlib {

// Hands Xlib the module's table through XCOMPOSEFILE, before the input method is opened. Leaves alone a
// table the user chose (XCOMPOSEFILE already set, or a ~/.XCompose), a locale that is not UTF-8
// (the table is in UTF-8), and an installation without the table. Returns the table's path
// when it handed it over, else "".
std::string PreferOwnComposeTable();

// Whether modifiers in XMODIFIERS' form (nullptr when unset) name an input method: their @im=
// part, up to the next @, is neither absent, empty nor "none". "local", Xlib's own composing
// by name, counts as named: it is the way to have Xlib compose when the board would.
bool NamesInputMethod(const char* modifiers);

}  // namespace hosts::xlib
