// Start-up and shutdown: defaults, the console font, the title screen, the palette, the
// command-line files, the command dispatcher, and the text screen left with the built-in font.
#include "system/startup/startup.h"

#include <cstring>
#include <string>
#include <vector>

#include "system/console/dispatch.h"
#include "system/console/programme.h"
#include "system/console/settings.h"
#include "system/startup/intro.h"
#include "system/state/state.h"
#include "system/font/vtfont.h"
#include "machine/conio/console.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"

namespace sys {
namespace {

// Whatever way the program ends (N in the main menu, the window closed, SIGTERM), the open
// news and programme files are closed.
void CloseOnQuit() { CloseFiles(); }

void StartUp(int argc, const char* const* argv) {
  g.iDelay = kDefaultDelay;
  g.CharSize = kDefaultCharSize;
  LoadFont(g.FontTable);
  // Our graphics surface carries its driver and both stroked fonts built in: there is nothing
  // to register, so that step, and the exit status 1 of a failed registration, fall away.
  Intro();
  bgi::getpalette(&g.CurPalette);
  g.BGColor = 0;
  g.FGColor = static_cast<uint8_t>(g.CurPalette.size - 1);
  if (argc >= 2) {
    // GetDacTinh may shorten the name it is given, so it gets a copy.
    std::vector<char> name(argv[1], argv[1] + std::strlen(argv[1]) + 1);
    GetDacTinh(name.data());
  }
  if (argc >= 1) {
    // Opened whole, however long: a board's programme lives at a full path such as
    // /srv/kovane/BANTIN.PRG, longer than the 15 characters a typed name has. An unattended
    // board keeps the name, so that its retries open the file once it is there.
    SetProgrammeName(argv[0]);
    if (GetChuongTrinh() == 0 && !AutorunOn()) SetProgrammeName("");
  } else {
    SetProgrammeName("");
  }
  g.bsNews = nullptr;
  g.cNews[0] = '\0';
  g.fNew = 0;
}

void ShutDown() {
  CloseOnQuit();  // the dispatcher has closed them already; a second close is a no-op
  bgi::restorecrtmode();
  ResetFont();
  dos::textattr(7);
  dos::clrscr();
}

}  // namespace

int RunSystem(int argc, const char* const* argv) {
  machine::SetQuitHook(&CloseOnQuit);
  StartUp(argc, argv);
  ExecCmd();
  ShutDown();
  // The program sets no status of its own at the normal end: 0.
  return 0;
}

}  // namespace sys
