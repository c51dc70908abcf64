// What the console dialogs share: clearing a row of the current window, reading answers,
// numbers as the standard conversion gives them, and the messages on row 4.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sys {

// Moves to (1, row) and blanks the row to the right edge; the cursor stays at (1, row).
void ClearRow(int row);

// One line with echo at the cursor into buffer (size bytes, so at most size - 1 characters;
// longer input is cut).
void ReadAnswer(char* buffer, size_t size);

// The decimal value of text as the standard conversion takes it: leading blanks skipped, an
// optional sign, digits up to the first other byte, in 16-bit signed arithmetic (wrapping as
// the 16-bit conversion did); an empty or non-numeric text gives 0.
int16_t ToNumber(const char* text);

// Row 4 of the current window: clear it, write text there, wait 3 seconds, clear it again.
// A 7 in the text sounds the bell.
void ShowMessage(const char* text);

// The cannot-open message of the settings and programme files, with the file name: written
// with the name as an argument, never as the format.
void ShowCannotOpen(const char* name);

}  // namespace sys
