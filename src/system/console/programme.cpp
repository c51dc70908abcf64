// Programme files: GetChuongTrinh, SelectNews and ListFile.
#include "system/console/programme.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "system/console/dialog.h"
#include "system/console/texts.h"
#include "system/state/state.h"
#include "system/display/board.h"
#include "system/display/problems.h"
#include "system/display/run.h"
#include "machine/conio/console.h"
#include "machine/dosfs/listed_name.h"
#include "machine/dosfs/textstream.h"

namespace sys {
namespace {

constexpr int kEnter = 13;
constexpr int kBlank = 32;

// The listing: five names to a row in slots of 15 columns, 19 rows before it waits.
constexpr int kSlot = 15;
constexpr int kLastColumn = 70;
constexpr int kLastRow = 18;

void CloseProgramme() {
  machine::CloseText(g.bsProg);
  g.bsProg = nullptr;
}

// Opens the programme's name afresh as the programme file; false when it will not open, which
// is the board's problem until it does.
bool OpenProgramme() {
  CloseProgramme();
  g.bsProg = machine::OpenText(ProgrammeName());
  if (!g.bsProg) {
    NoteProgrammeUnopened(ProgrammeName(), "", machine::WhyCannotRead(ProgrammeName()));
    return false;
  }
  NoteProgrammeOpened();
  return true;
}

// A blank (the next entry) or Enter (choose this one); every other key is passed over.
int WaitBlankOrEnter() {
  for (;;) {
    const int c = dos::getch();
    if (c == kBlank || c == kEnter) return c;
  }
}

// One slot of the listing: a name longer than the slot is cut to 14 characters and a '~', so
// that the next name still starts on its column. A control byte in a name (Linux allows all
// but '/' and NUL) would move the cursor when written, so it shows as '?'.
void WriteSlot(const char* name) {
  char slot[kSlot + 1];
  if (std::strlen(name) > kSlot) {
    std::memcpy(slot, name, kSlot - 1);
    slot[kSlot - 1] = '~';
    slot[kSlot] = '\0';
  } else {
    std::snprintf(slot, sizeof slot, "%-15s", name);
  }
  for (char& c : slot) {
    if (c != '\0' && static_cast<uint8_t>(c) < 32) c = '?';
  }
  dos::cputs(slot);
}

}  // namespace

void CloseFiles() {
  if (g.bsNews) std::fclose(g.bsNews);
  g.bsNews = nullptr;
  CloseProgramme();
}

bool ReopenProgramme() { return g.cProg[0] != '\0' && OpenProgramme(); }

int16_t GetChuongTrinh() {
  if (OpenProgramme()) return 1;
  ShowCannotOpen(ProgrammeName());
  return 0;
}

int16_t SelectNews() {
  if (g.bsProg) {
    machine::TextRewind(g.bsProg);
  } else if (!OpenProgramme()) {
    dos::gotoxy(1, 4);
    dos::cputs(kCannotReadProgramme);
    dos::getch();
    ClearRow(4);
    return -1;
  }
  ClearRow(5);
  dos::cputs(kBrowsePrompt);

  // The browse position is wider than the 8 bits it once had, so a programme of more than 255
  // entries is browsed and positioned like a short one.
  long position = 0;
  for (;;) {
    if (GetNews() == 0) break;
    ClearRow(3);
    dos::cputs(g.cNews);
    ++position;
    if (WaitBlankOrEnter() == kBlank) continue;
    // Read past the entries before the chosen one: the next GetNews then yields it. GetNews
    // wraps at the end as it did while browsing, so a choice after a wrap lands right too.
    --position;
    machine::TextRewind(g.bsProg);
    for (long i = 0; i < position; ++i) GetNews();
    g.fNew = 1;
    return 1;
  }
  dos::gotoxy(1, 4);
  dos::cputs(kProgrammeEnd);
  dos::getch();
  ClearRow(4);
  CloseProgramme();
  return 0;
}

void ListFile(const char* pattern) {
  dos::ffblk found;
  int done = dos::findfirst(pattern, &found, dos::FA_ARCH);
  dos::window(1, 1, 80, 20);
  dos::textcolor(15);
  dos::textbackground(0);
  dos::clrscr();
  int column = 1;
  while (done == 0) {
    if (column > kLastColumn) dos::cputs("\r\n");
    WriteSlot(found.ff_name);
    column = dos::wherex();
    const int row = dos::wherey();
    if (column > kLastColumn && row > kLastRow) {
      dos::gotoxy(1, 20);
      dos::cputs(kMoreToCome);
      dos::getch();
      ClearRow(20);
      dos::gotoxy(1, 1);
      dos::delline();
      dos::gotoxy(1, 19);
      column = 1;
    }
    done = dos::findnext(&found);
  }
}

}  // namespace sys
