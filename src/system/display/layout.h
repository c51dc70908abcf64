// Line layout and word wrap: one screen line of news text at a time.
#pragma once
#include <cstdint>

namespace sys {

struct LineOrigin {
  int16_t x, y;     // the first cell of the line, pixels
  int16_t advance;  // the width of one cell, 8 * CharSize
};

// Lays out and draws the next screen line from text[0..avail). text[avail] must exist and not
// be white-space. Returns the bytes consumed (at least 1 when avail >= 1).
int16_t ShowOneLine(int16_t width, int16_t avail, const char* text);
int16_t ShowLine(LineOrigin origin, int16_t cut, const char* text);
void NextLine();

// Told of every byte that takes a cell, as it is drawn: its line and column on the page and the
// byte drawn there (a line end as the blank it shows). For tools that read a page back as text;
// none by default. One observer at a time; nullptr removes it. g.fPageDrawn is still 0 for the
// first cell drawn on a cleared page.
using CellObserver = void (*)(int16_t line, int16_t column, uint8_t c, void* context);
void SetCellObserver(CellObserver observer, void* context);

}  // namespace sys
