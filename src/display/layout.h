// Line layout and word wrap: one screen line of news text at a time.
#pragma once
#include <cstdint>

namespace kovane {

struct LineOrigin {
  int16_t x, y;      // the first cell of the line, pixels
  int16_t advance;   // the width of one cell, 8 * CharSize
};

// Lays out and draws the next screen line from text[0..avail). text[avail] must exist and not
// be white-space. Returns the bytes consumed (at least 1 when avail >= 1).
int16_t ShowOneLine(int16_t width, int16_t avail, const char* text);
int16_t ShowLine(LineOrigin origin, int16_t cut, const char* text);
void NextLine();

}  // namespace kovane
