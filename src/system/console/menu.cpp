// GetMenu: one hot-key menu on the bottom five rows; a hot key selects and shows its help
// line, only Enter confirms.
#include "system/console/menu.h"

#include <cstring>

#include "system/console/dialog.h"
#include "system/state/state.h"
#include "system/font/vtfont.h"
#include "machine/conio/console.h"
#include "machine/graphics/graphics.h"

namespace sys {
namespace {

constexpr int kEnter = 13;
constexpr int kEsc = 27;

void DrawMenu(MenuTable menu) {
  dos::textattr(kMenuAttr);
  dos::window(1, kMenuTop, 80, 25);
  dos::clrscr();
  for (int row = 1; row <= 3; ++row) ClearRow(row);
  dos::gotoxy(1, 5);
  dos::cputs(TT);
  dos::gotoxy(1, 2);
  dos::cputs(menu[0]);
}

// The position of code among the hot keys, or -1. A 0 (the first half of a key without a
// character) matches nothing, not the terminator.
int HotKeyIndex(MenuTable menu, int code) {
  if (code == 0) return -1;
  const char* keys = menu[1];
  for (int i = 0; keys[i] != 0; ++i)
    if (static_cast<uint8_t>(keys[i]) == code) return i;
  return -1;
}

constexpr int kRetried = -1;

// The next key byte as getch gives it, or kRetried when the retry came due and its attempt
// succeeded first. Keys are answered between attempts as at any menu.
int NextKey(MenuRetry* retry) {
  while (retry && !dos::keyready_by(retry->due_ms))
    if (retry->attempt()) return kRetried;
  return dos::getch();
}

}  // namespace

uint8_t GetMenu(MenuTable menu, MenuRetry* retry) {
  // After a run the adapter is in graphics; the mode change back restores the built-in font.
  bgi::restorecrtmode();
  SetVietFont(g.FontTable);
  DrawMenu(menu);

  uint8_t choice = static_cast<uint8_t>(menu[1][0]);
  for (;;) {
    int code = NextKey(retry);
    if (code == kRetried) return kMenuRetry;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code == kEnter) return choice;
    if (code == kEsc) return 0;
    const int i = HotKeyIndex(menu, code);
    if (i < 0) continue;
    choice = static_cast<uint8_t>(code);
    ClearRow(1);
    dos::cputs(menu[2 + i]);
  }
}

}  // namespace sys
