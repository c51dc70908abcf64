// The conio text console over machine::machine.text: window, cursor, output, clearing.
#include <cstdarg>
#include <cstdio>

#include "machine/conio/console.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace dos {
namespace {

machine::TextScreen& T() { return machine::machine.text; }
int Width() { return T().win_right - T().win_left + 1; }
int Height() { return T().win_bottom - T().win_top + 1; }

// The cell under window position (x, y), both 1-based inside the window.
machine::Cell& At(int x, int y) { return T().cells[T().win_top + y - 2][T().win_left + x - 2]; }

void BlankRow(int y) {
  for (int x = 1; x <= Width(); ++x) At(x, y) = machine::Cell{' ', T().attr};
}

void ScrollUp() {
  for (int y = 1; y < Height(); ++y)
    for (int x = 1; x <= Width(); ++x) At(x, y) = At(x, y + 1);
  BlankRow(Height());
}

// Moves the cursor one row down; below the window's last row the window scrolls and the
// cursor stays on that row. The cursor therefore never leaves the window.
void LineFeed() {
  if (T().cur_y < Height()) {
    ++T().cur_y;
  } else {
    ScrollUp();
  }
}

void PutCell(uint8_t byte) {
  At(T().cur_x, T().cur_y) = machine::Cell{byte, T().attr};
  if (T().cur_x < Width()) {
    ++T().cur_x;
  } else {
    T().cur_x = 1;
    LineFeed();
  }
}

}  // namespace

void window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > machine::kTextColumns || bottom > machine::kTextRows ||
      left > right || top > bottom)
    return;
  T().win_left = left;
  T().win_top = top;
  T().win_right = right;
  T().win_bottom = bottom;
  T().cur_x = 1;
  T().cur_y = 1;
  ++T().serial;
}

void gotoxy(int x, int y) {
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  T().cur_x = x;
  T().cur_y = y;
  ++T().serial;
}

int wherex() { return T().cur_x; }
int wherey() { return T().cur_y; }

// Backspace moves the cursor one column left and stops at the window's left edge, without
// going back to the row above; it takes no cell. Tab and the other controls are shown as
// their glyphs, as the adapter's font draws every byte.
int cputs(const char* text) {
  int last = 0;
  for (const char* p = text; *p; ++p) {
    const auto byte = static_cast<uint8_t>(*p);
    last = byte;
    switch (byte) {
      case 7: machine::CurrentHost().Bell(); break;
      case 8:
        if (T().cur_x > 1) --T().cur_x;
        break;
      case 10: LineFeed(); break;
      case 13: T().cur_x = 1; break;
      default: PutCell(byte); break;
    }
  }
  if (*text) ++T().serial;
  return last;
}

int cprintf(const char* format, ...) {
  // Longer output is cut at the buffer's end: the console has 2000 cells, so nothing the
  // screen could show is lost.
  char buffer[2048];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return 0;
  cputs(buffer);
  return n < static_cast<int>(sizeof buffer) ? n : static_cast<int>(sizeof buffer) - 1;
}

void clreol() {
  for (int x = T().cur_x; x <= Width(); ++x) At(x, T().cur_y) = machine::Cell{' ', T().attr};
  ++T().serial;
}

void clrscr() {
  for (int y = 1; y <= Height(); ++y) BlankRow(y);
  T().cur_x = 1;
  T().cur_y = 1;
  ++T().serial;
}

void delline() {
  for (int y = T().cur_y; y < Height(); ++y)
    for (int x = 1; x <= Width(); ++x) At(x, y) = At(x, y + 1);
  BlankRow(Height());
  ++T().serial;
}

void textattr(int attr) { T().attr = static_cast<uint8_t>(attr); }

void textcolor(int color) { T().attr = static_cast<uint8_t>((T().attr & 0x70) | (color & 0x8F)); }

void textbackground(int color) {
  T().attr = static_cast<uint8_t>((T().attr & 0x8F) | ((color & 7) << 4));
}

}  // namespace dos
