// vtfont: the console font. LoadFont reads "VGAFONT.DAT" once into FontTable; SetVietFont
// hands a table to the adapter's character generator; ResetFont gives it the built-in font.
#pragma once
#include <cstdint>

namespace sys {

constexpr int FONTSIZE = 4096;  // 256 glyphs of 16 rows

// Reads up to FONTSIZE bytes of "VGAFONT.DAT" into table. With no readable file it writes
// "Can't read font file" to the standard output and leaves the table as it was.
void LoadFont(uint8_t* table);
// Loads all 256 glyphs of table into the adapter. A table that holds no glyph at all (the font
// file could not be read) leaves the built-in font in place instead.
void SetVietFont(const uint8_t* table);
// Loads the adapter's built-in 8x16 font.
void ResetFont();

}  // namespace sys
