// The working state every part of the system shares: settings, derived screen metrics, the
// text cursor, layout and run-control flags, file names and streams, the console font image,
// the graphics driver state, and the run loop's block state. One record, zero at start; tests
// reset it by assigning a fresh record: `sys::g = sys::State{};`.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/graphics/graphics.h"
#include "machine/dosfs/textstream.h"

namespace sys {

struct RunState {
  char cBlock[1026];  // up to 1025 bytes of news text and a NUL
  int16_t iBlockLen;  // news bytes in the block
  int16_t iBlockPos;  // bytes of the block already laid out
  int32_t iShown;     // bytes of the news file laid out so far; wider than 16 bits so that
                      // news files above 32,767 bytes are shown in full
  int16_t fMore;      // last GetNews result, then 1 while the last block held bytes
  // The open news file was read as UTF-8: its last page ends at its end instead of flowing
  // into the next file's first page.
  bool news_utf8;
  // Counts the news files opened (the alert's included); news_id is the count at the opening
  // of the file laid out now. A watcher of the run tells by it the same file going on (after a
  // stop, or after the alert) from the same name opened anew.
  uint32_t news_opened, news_id;
  // Where the last page wait ended on the clock (its last tick's end when it ran out), so that
  // the next page's ticks continue that grid and many pages do not drift by their drawing time.
  int64_t last_page_end_ms;
  bool has_last_page_end;
  // Pages revealed so far: with the page's cursor it tells a pass of the programme that showed
  // something from one that showed nothing.
  uint32_t pages_revealed;
  bool stopped;  // the last run ended with the operator's T or Esc
};

// What the main thread waits for, as the remote services' status tells it: the page wait, its
// pause (Space), the main menu's wait for a command; Other for everything else (start-up, the
// other menus, the dialogs).
enum class Waiting : uint8_t { Other, Page, Paused, MainMenu };

struct State {
  // Settings.
  int16_t CharSize;             // magnification 1-8
  int16_t iDelay;               // page time, tenths of a second
  uint8_t BGColor;              // background colour number 0-15
  uint8_t FGColor;              // text colour number 0-15
  bgi::palettetype CurPalette;  // the palette right after the title screen
  uint8_t BGpalcol;             // hardware value of BGColor
  uint8_t FGpalcol;             // hardware value of FGColor

  // Derived screen metrics (set at each graphics set-up).
  int16_t C2CharSize, C3CharSize, C4CharSize, C5CharSize, C6CharSize, C8CharSize, C9CharSize;
  int16_t TopMargin, LeftMargin, TextWidth, TextLen;

  // Text cursor.
  int16_t CharNo, LineNo, iXPos, iYPos;

  // Layout flags.
  uint8_t fNewLine, fNewPage, fSuppressBlank;
  // A cell has been drawn on the page since it was last cleared. The cursor alone does not
  // tell: an end marker in the middle of a line leaves it at that column on an empty page.
  uint8_t fPageDrawn;

  // Run control.
  uint8_t fCmd, fNew;
  Waiting waiting;
  int16_t countdown;  // the page wait's countdown as last drawn
  // Reopen the programme by its name at the next page end and go on from its first entry (the
  // fleet's reload: a new release behind the name takes effect at once). Set by the program
  // from its services' asks; cleared by the run when it heeds it.
  bool reload_programme;

  // Files and names.
  char cProg[16];  // programme file name, at most 15 characters
  // A programme name from the command line that cProg cannot hold, whole (cProg then holds
  // its part after the last separator, cut to 15); empty when cProg is the name. See
  // ProgrammeName().
  std::string cProgPath;
  machine::TextStream* bsProg;  // open programme file
  char cNews[80];               // current news file name, at most 79 characters
  FILE* bsNews;                 // open news file

  // Console font image: 256 glyphs of 16 rows.
  uint8_t FontTable[4096];

  // Graphics driver state.
  int16_t GrpDriver, GrpMode;

  // The run loop's block and counters; they carry over from one run to the next.
  RunState run;
};

// A fresh State is all zero, as the process starts: value-initialise it.
extern State g;

// The settings start-up gives before a settings file is read, and the ones the setting
// dialogs and the graphics set-up fall back to: magnification 4, page time 3.5 seconds.
inline constexpr int16_t kDefaultCharSize = 4;
inline constexpr int16_t kDefaultDelay = 35;

// A fresh record with the settings start-up leaves when no settings file is read: the defaults
// above, the default palette, text in its last colour on colour 0. Everything else is zero.
State StartUpState();

}  // namespace sys
