// The machine's character set: the program's one-byte Vietnamese code page seen as Unicode.
// Hosts use it to turn typed letters into code-page bytes and to dump the text screen; the
// converter tool uses it for news files. The decomposition into base letter and marks for
// drawing lives with the glyph code, not here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace text {

// The Unicode letter a code-page byte stands for: the Vietnamese letters (0x80-0xFE, the y
// tones 0x60 and 0x7B-0x7E, the barred d 0x40 and D 0x5E) and plain ASCII for 0x20-0x7E.
// Returns 0 for bytes that are no text character of the code page: the controls 0x00-0x1F,
// 0x7F and 0xFF.
char32_t ToUnicode(uint8_t byte);

// The Unicode character whose shape the console font shows for a byte: ToUnicode where the
// byte is a text character, otherwise the code-437 shape (smileys and arrows for the controls,
// the house for 0x7F, a no-break space for 0xFF); a space for byte 0, which shows blank.
char32_t ShapeOf(uint8_t byte);

// The code-page byte of a precomposed Unicode character, or -1 when the code page cannot hold
// it. Controls 0x00-0x1F pass through as themselves (line ends, tabs, end markers).
int FromUnicode(char32_t ch);

// The code-437 character set, for the shapes of bytes that are no letter of the code page.
char32_t Cp437ToUnicode(uint8_t byte);

// Writes the UTF-8 form of ch to out (at most 4 bytes); returns the number written.
int EncodeUtf8(char32_t ch, char* out);
// Appends the UTF-8 form of ch to out.
void AppendUtf8(std::string& out, char32_t ch);

// Reads one UTF-8 character from the n bytes at s into *ch; returns the bytes it took (1-4),
// or 0 when the bytes there are no well-formed UTF-8 (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, or a value above U+10FFFF).
int DecodeUtf8(const char* s, std::size_t n, char32_t* ch);

// Where DecodeUtf8 finds no character: how many of the n bytes at s make one maximal subpart,
// the longest start of a well-formed sequence that stands there, or the lone byte when none
// does (1-3). Unicode's substitution of maximal subparts puts one replacement for each, so
// that `E1 BB` before a blank is one fault and the blank stays a blank.
int IllFormedLength(const char* s, std::size_t n);

}  // namespace text
