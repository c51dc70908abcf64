// Text mode as the adapter shows it: cells of 8x16 pixels through the font in use.
#include "hosts/picture/textrender.h"

#include "machine/fonts.h"

namespace hosts::picture {

// Turns a screen of character cells into a 640x400 grid of colour numbers 0-15, not RGB values;
// this table gives the RGB for each. Every cell is painted in full, so nothing of the old buffer
// survives, and the cursor goes on top.
const uint32_t kTextColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kCursorFirstLine = 13;  // the VGA's default underline cursor: scan lines 13-14
constexpr int kCursorLastLine = 14;

// A screen whose font was never filled shows the built-in one, as a fresh adapter does.
const uint8_t* GlyphRows(const machine::TextScreen& screen, uint8_t ch) {
  // The screen's font is one flat array of 16 bytes per glyph: character 65 starts at byte 1040.
  return screen.font_ready ? &screen.font[ch * kCellHeight] : machine::kFont8x16[ch];
}

void DrawCell(const machine::TextScreen& screen, int row, int column, TextRenderPhase phase,
              uint8_t out[kTextPixelHeight][kTextPixelWidth]) {
  const machine::Cell& cell = screen.cells[row][column];
  const uint8_t fg = cell.attr & 0x0F;
  // Bit 7 means blink, so backgrounds reach only 0-7: attribute 0x9E is colour 14 on 1, blinking.
  const uint8_t bg = (cell.attr >> 4) & 0x07;
  const bool hidden = (cell.attr & 0x80) && !phase.blink_visible;
  const uint8_t* rows = GlyphRows(screen, cell.ch);
  for (int y = 0; y < kCellHeight; ++y) {
    // A hidden character's rows read as zero, leaving plain background.
    const uint8_t bits = hidden ? 0 : rows[y];
    uint8_t* line = &out[row * kCellHeight + y][column * kCellWidth];
    // The top bit is the leftmost pixel.
    for (int x = 0; x < kCellWidth; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

void DrawCursor(const machine::TextScreen& screen, uint8_t out[kTextPixelHeight][kTextPixelWidth]) {
  // Window origin and cursor both count from 1, hence the 2: left 10 with cursor 5 gives column
  // 13.
  const int column = screen.win_left + screen.cur_x - 2;
  const int row = screen.win_top + screen.cur_y - 2;
  if (column < 0 || column >= machine::kTextColumns || row < 0 || row >= machine::kTextRows) return;
  const uint8_t fg = screen.cells[row][column].attr & 0x0F;
  for (int y = kCursorFirstLine; y <= kCursorLastLine; ++y)
    for (int x = 0; x < kCellWidth; ++x) out[row * kCellHeight + y][column * kCellWidth + x] = fg;
}

}  // namespace

void RenderTextScreen(const machine::TextScreen& screen, TextRenderPhase phase,
                      uint8_t out[kTextPixelHeight][kTextPixelWidth]) {
  for (int row = 0; row < machine::kTextRows; ++row)
    for (int column = 0; column < machine::kTextColumns; ++column)
      DrawCell(screen, row, column, phase, out);
  // Must follow the cells, which would overwrite it.
  if (phase.cursor_visible) DrawCursor(screen, out);
}

}  // namespace hosts::picture
