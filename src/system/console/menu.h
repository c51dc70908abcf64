// The operator's hot-key menus: the menu tables and GetMenu, which shows one on the bottom five
// rows of the text console and returns the choice.
#pragma once
#include <cstdint>

namespace sys {

// A menu table: entry 0 the title line, entry 1 the hot keys (one upper-case letter per
// choice), entry 2 + i the help line of hot key i. Code-page bytes.
using MenuTable = const char* const*;

extern const char TT[];  // the prompt line shared by every menu

extern const char TC0[], TC1[], TC2[], TC3[], TC4[], TC5[], TC6[];
extern const char CT0[], CT1[], CT2[], CT3[];
extern const char DC0[], DC1[], DC2[], DC3[], DC4[], DC5[], DC6[];

extern const char* const TC[7];  // main menu
extern const char* const CT[4];  // programme menu
extern const char* const DC[7];  // settings menu

// The menu window: columns 1-80 of screen rows 21-25, white on blue.
constexpr int kMenuTop = 21;
constexpr int kMenuAttr = 31;

// An unattended board's retry while a menu waits for keys: when the clock (Host::NowMs)
// reaches due_ms before a key comes, attempt() is called. It returns true to end the menu with
// kMenuRetry; otherwise it has moved due_ms on, and the menu goes on as it stood.
struct MenuRetry {
  int64_t due_ms;
  bool (*attempt)();
};
constexpr uint8_t kMenuRetry = 0xFF;  // no hot key is this byte

// Brings the console back to text mode with the console font, draws the menu and waits for
// Enter (the current choice, the first hot key until another is pressed) or Esc (0). With a
// retry, also kMenuRetry when its attempt succeeds.
uint8_t GetMenu(MenuTable menu, MenuRetry* retry = nullptr);

}  // namespace sys
