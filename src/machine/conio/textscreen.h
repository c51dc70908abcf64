// The text screen: 25 rows of 80 cells (byte, attribute), the conio window and cursor, the
// current attribute, and the 8x16 font the adapter shows the bytes with.
#pragma once
#include <cstdint>

namespace machine {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

struct TextScreen {
  Cell cells[kTextRows][kTextColumns];
  // The conio window, 1-based inclusive screen cells; the cursor is 1-based inside it.
  int win_left = 1, win_top = 1, win_right = kTextColumns, win_bottom = kTextRows;
  int cur_x = 1, cur_y = 1;
  uint8_t attr = 7;
  uint8_t font[4096] = {};  // the glyphs in use, 16 rows each
  bool font_ready = false;  // font has been filled (the built-in one is copied in lazily)
  uint32_t serial = 0;      // bumped on every change of cells, cursor or font
};

}  // namespace machine
