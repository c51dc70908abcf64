// The small pieces every console dialog is made of.
#include "system/console/dialog.h"

#include <cstring>
#include <string>

#include "system/console/texts.h"
#include "machine/conio/console.h"

namespace sys {

void ClearRow(int row) {
  dos::gotoxy(1, row);
  dos::clreol();
}

void ReadAnswer(char* buffer, size_t size) { dos::gets(buffer, size); }

int16_t ToNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint16_t value = 0;  // unsigned, so that a long run of digits wraps instead of overflowing
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10u + (*p - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

void ShowMessage(const char* text) {
  ClearRow(4);
  dos::cputs(text);
  dos::sleep(3);
  ClearRow(4);
}

void ShowCannotOpen(const char* name) {
  // The message stays on its row, which is cleared after it: a name too long for the row (a
  // full path from the command line) shows its end, where the file's own name is.
  constexpr size_t kRoom = 80 - 20 - 1;  // the row less the text before the name, less one
  const size_t length = std::strlen(name);
  std::string shown =
      length <= kRoom ? std::string(name) : "..." + std::string(name + length - (kRoom - 3));
  ClearRow(4);
  dos::cprintf(kCannotOpenNamed, shown.c_str());
  dos::sleep(3);
  ClearRow(4);
}

}  // namespace sys
