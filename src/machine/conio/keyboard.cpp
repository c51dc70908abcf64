// The BIOS keyboard and the DOS key reads over machine::machine.kbd and the current host.
#include "machine/conio/console.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace dos {
namespace {

machine::Keyboard& K() { return machine::machine.kbd; }

// WaitForInput may also return for a change of the shift state, so callers loop.
uint16_t TakeKey() {
  while (K().queue.Empty()) machine::CurrentHost().WaitForInput();
  return K().queue.Take();
}

// Erases the last echoed byte: the cell before the cursor, on the row above when the echo
// had wrapped there.
void EraseEcho() {
  auto& text = machine::machine.text;
  const int width = text.win_right - text.win_left + 1;
  if (text.cur_x > 1) {
    --text.cur_x;
  } else if (text.cur_y > 1) {
    --text.cur_y;
    text.cur_x = width;
  } else {
    return;
  }
  text.cells[text.win_top + text.cur_y - 2][text.win_left + text.cur_x - 2] =
      machine::Cell{' ', text.attr};
  ++text.serial;
}

void Echo(uint8_t byte) {
  const char s[2] = {static_cast<char>(byte), 0};
  cputs(s);
}

}  // namespace

int getch() {
  if (K().pending_scan >= 0) {
    const int scan = K().pending_scan;
    K().pending_scan = -1;
    return scan;
  }
  const uint16_t code = TakeKey();
  const int ch = code & 0xFF;
  if (ch == 0) K().pending_scan = code >> 8;
  return ch;
}

// As DOS line input: the echo shows what is kept; a byte beyond the buffer's room is refused
// with the bell; keys without a character are ignored.
char* gets(char* buffer, size_t size) {
  if (size == 0) return buffer;
  size_t length = 0;
  for (;;) {
    const int c = getch();
    if (c == 0) {
      getch();  // the scan code of a key without a character
      continue;
    }
    if (c == '\r') break;
    if (c == 8) {
      if (length > 0) {
        --length;
        EraseEcho();
      }
      continue;
    }
    if (length + 1 >= size) {
      machine::CurrentHost().Bell();
      continue;
    }
    buffer[length++] = static_cast<char>(c);
    Echo(static_cast<uint8_t>(c));
  }
  buffer[length] = '\0';
  return buffer;
}

int bioskey(int cmd) {
  switch (cmd) {
    case 0: return TakeKey();
    case 1: machine::CurrentHost().Poll(); return K().queue.Empty() ? 0 : K().queue.Front();
    case 2: machine::CurrentHost().Poll(); return K().shift;
    default: return 0;
  }
}

bool keyready_by(int64_t deadline_ms) {
  auto& host = machine::CurrentHost();
  for (;;) {
    if (K().pending_scan >= 0 || !K().queue.Empty()) return true;
    if (host.NowMs() >= deadline_ms) return false;
    host.WaitUntil(deadline_ms, true);
  }
}

void idle() {
  auto& host = machine::CurrentHost();
  host.WaitUntil(host.NowMs() + 50, true);
}

}  // namespace dos
