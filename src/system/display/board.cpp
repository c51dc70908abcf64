// The control board: the status strip above the text area with the programme and news names,
// the date, the time, the magnification and the page time.
#include <cstdio>
#include <cstring>

#include "system/state/state.h"
#include "system/display/board.h"
#include "machine/conio/console.h"
#include "machine/graphics/graphics.h"

namespace sys {
namespace {

constexpr int kBoardTextSize = 2;  // every board item is the 8x8 font at size 2: 16x16 cells

void BoardTextSize() { bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, kBoardTextSize); }
void PageTextSize() { bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, g.CharSize); }

}  // namespace

// The part of a path a viewer cares about: after the last backslash or slash (names come from
// DOS machines with backslashes and from this one with slashes).
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

const char* ProgrammeName() { return g.cProgPath.empty() ? g.cProg : g.cProgPath.c_str(); }

// A name cProg holds is kept there alone, as a typed one is. A longer one is kept whole for
// opening, and cProg gets what the board has room for.
void SetProgrammeName(const char* name) {
  const bool fits = std::strlen(name) < sizeof g.cProg;
  g.cProgPath = fits ? std::string() : std::string(name);
  std::snprintf(g.cProg, sizeof g.cProg, "%s", fits ? name : BaseName(name));
}

void ShowTime() {
  dos::time t{};
  dos::gettime(&t);
  char text[16];
  std::snprintf(text, sizeof text, "%2i:%2i:%2i", t.ti_hour, t.ti_min, t.ti_sec);
  // The tens of minutes and seconds get their zero; the hours keep their leading blank.
  if (text[3] == ' ') text[3] = '0';
  if (text[6] == ' ') text[6] = '0';
  BoardTextSize();
  bgi::bar(510, 18, 638, 34);
  bgi::outtextxy(510, 20, text);
  PageTextSize();
}

void ShowDate() {
  dos::date d{};
  dos::getdate(&d);
  char text[16];
  // Day, month and the year's last two digits: for four-digit years the same eight characters
  // as writing the full year and moving its last two digits forward.
  int year = d.da_year % 100;
  if (year < 0) year = -year;
  std::snprintf(text, sizeof text, "%2i/%2i/%02i", static_cast<int>(d.da_day),
                static_cast<int>(d.da_mon), year);
  if (text[3] == ' ') text[3] = '0';
  // Cleared first, as the time is: drawn over the old date, the next day's digits merge with
  // the last day's into an unreadable blot on a board that runs for weeks.
  bgi::bar(510, 2, 638, 17);
  bgi::outtextxy(510, 2, text);
}

void ShowNews() {
  BoardTextSize();
  bgi::bar(50, 20, 256, 36);
  if (g.cNews[0] != '\0') bgi::outtextxy(50, 20, BaseName(g.cNews));
  PageTextSize();
}

// 15 cells of 16 pixels from (50, 2), where CtrlBoard writes the name.
void ClearProgrammeName() { bgi::bar(50, 2, 50 + 15 * 16, 17); }

void CtrlBoard() {
  ShowTime();
  BoardTextSize();
  ShowDate();
  bgi::outtextxy(2, 2, "CT:");
  bgi::outtextxy(2, 20, "BT:");
  bgi::outtextxy(300, 2, "P/D  T/D");
  if (g.cProg[0] != '\0') {
    char prog[sizeof g.cProg];
    std::snprintf(prog, sizeof prog, "%.*s", static_cast<int>(sizeof prog - 1), BaseName(g.cProg));
    bgi::outtextxy(50, 2, prog);
  }
  ShowNews();
  char delay[16];
  std::snprintf(delay, sizeof delay, "%2i", static_cast<int>(g.iDelay));
  if (delay[0] == ' ') delay[0] = '0';
  BoardTextSize();
  bgi::outtextxy(380, 20, ".");
  bgi::outtextxy(396, 20, delay);
  char size[16];
  std::snprintf(size, sizeof size, "%-1i", static_cast<int>(g.CharSize));
  bgi::outtextxy(316, 20, size);
  PageTextSize();
}

}  // namespace sys
