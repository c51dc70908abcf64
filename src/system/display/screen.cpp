// Graphics mode and screen geometry: the set-up every run and the title screen start with, and
// the pixel position of the text cursor.
#include <atomic>
#include "system/display/screen.h"

#include <cstdio>

#include "system/state/state.h"
#include "machine/graphics/graphics.h"
#include "machine/host.h"

namespace sys {

const char ERR_NOGRAPH[] = "Chuong, trinh\x60 ngung,\x60. KOVANE can>\x60 EGA hay VGA";

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int16_t kTopMargin = 96;
constexpr int kBestMode = 2;  // 640x480 in 16 colours; any other detected mode becomes 0

[[noreturn]] void NoGraphics() {
  std::puts(ERR_NOGRAPH);
  machine::Exit(0);
}

// Settings reach this point unchecked from the settings file and the console dialogs. A
// magnification outside 1-8 is replaced by the default 4, and colour numbers are reduced mod
// 16, in the shared state itself: the metrics never divide by zero, no colour selects beyond
// the 16 palette entries, and the layout, the marks and the run loop's reveal all work from
// the same corrected values.
void CorrectSettings() {
  if (g.CharSize < 1 || g.CharSize > 8) g.CharSize = kDefaultCharSize;
  g.BGColor &= 15;
  g.FGColor &= 15;
}

void DeriveMetrics() {
  const int16_t c = g.CharSize;
  g.C2CharSize = 2 * c;
  g.C3CharSize = 3 * c;
  g.C4CharSize = 4 * c;
  g.C5CharSize = 5 * c;
  g.C6CharSize = 6 * c;
  g.C8CharSize = 8 * c;
  g.C9CharSize = 9 * c;
  g.TopMargin = kTopMargin;
  g.LeftMargin = 4 * c;
  g.TextWidth = static_cast<int16_t>((kScreenWidth - g.LeftMargin) / (8 * c));
  g.TextLen = static_cast<int16_t>((kScreenHeight - g.TopMargin) / (16 * c));
}

}  // namespace

int16_t InitSystem() {
  CorrectSettings();

  int driver = bgi::DETECT;
  int mode = 0;
  bgi::detectgraph(&driver, &mode);
  g.GrpDriver = static_cast<int16_t>(driver);
  g.GrpMode = static_cast<int16_t>(mode);
  if (g.GrpDriver < 0) NoGraphics();

  if (g.GrpMode != kBestMode) g.GrpMode = 0;
  mode = g.GrpMode;
  bgi::initgraph(&driver, &mode, "");
  if (bgi::getgraphmode() != g.GrpMode) NoGraphics();

  g.BGpalcol = g.CurPalette.colors[g.BGColor];
  g.FGpalcol = g.CurPalette.colors[g.FGColor];

  DeriveMetrics();

  bgi::setlinestyle(bgi::SOLID_LINE, 0, g.CharSize < 2 ? bgi::NORM_WIDTH : bgi::THICK_WIDTH);

  g.LineNo = 1;
  g.CharNo = 1;
  g.fNewPage = 0;
  g.fNewLine = 0;
  g.fPageDrawn = 0;
  // Keeps the cursor's pixel position in step with line 1, column 1 from the start.
  GetCharPos();

  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, g.CharSize);
  bgi::setfillstyle(bgi::SOLID_FILL, 0);

  // Text colour hidden: its entry shows the background until the run loop reveals the page.
  bgi::setbkcolor(g.BGColor);
  bgi::setcolor(g.FGColor);
  bgi::setpalette(g.FGColor, g.BGpalcol);

  bgi::setviewport(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0);
  bgi::clearviewport();

  return static_cast<int16_t>(bgi::graphresult());
}

// The fence keeps the two halves apart: merged, the compiler loads CharNo and LineNo in one
// 32-bit read and stores iXPos and iYPos in one 32-bit write. Callers have just stored one of
// the former alone and read the latter alone at once, and such mismatched accesses wait for
// the store to retire instead of having its value forwarded (a quarter of the drawing time of
// a page, measured).
void GetCharPos() {
  const int size = g.CharSize;
  g.iXPos = static_cast<int16_t>(g.LeftMargin + (g.CharNo - 1) * size * 8);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g.iYPos = static_cast<int16_t>(g.TopMargin + (g.LineNo - 1) * size * 16);
}

}  // namespace sys
