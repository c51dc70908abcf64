// Line layout and word wrap: news text flowed into the screen lines of a page.
#include "system/display/layout.h"

#include "system/state/state.h"
#include "system/display/screen.h"
#include "system/glyph/glyph.h"

namespace sys {
namespace {

CellObserver cell_observer = nullptr;
void* cell_context = nullptr;

// The standard library's white-space of plain ASCII (9-13 and the blank), decided here and not
// by the locale: bytes from 128 up are letters of the code page and never white-space.
bool IsWhite(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }

bool HoldsEndMarker(const char* text, int16_t avail) {
  for (int16_t i = 0; i < avail; ++i) {
    if (text[i] == 0 || text[i] == 26) return true;
  }
  return false;
}

// The position of the last byte that belongs to the line starting at text[0].
//
// A line is cut at the last white-space byte within the limit; the byte at the limit is tested
// too, so a word that ends exactly there stays on the line. Where no such place exists the
// choice is ours, made so that a line is never a single byte:
// - the end of the text is a place to cut, so when everything left fits within the width the
//   whole of it is the line (the last word of a news file stays beside the word before it).
//   Not when an end marker lies in it: there the usual cut keeps a line end before the marker
//   a line end, so that the marker meets the next line's first column and the next page
//   starts at column 1;
// - a word longer than the line fills it: the cut goes to the limit and ShowLine stops at the
//   line's last cell; the rest of the word goes on on the next line.
int16_t FindCut(int16_t width, int16_t avail, const char* text) {
  const bool rest_fits = avail <= width;
  if (rest_fits && !HoldsEndMarker(text, avail)) return static_cast<int16_t>(avail - 1);
  const int16_t limit = rest_fits ? avail : width;
  int16_t k = limit;
  while (k > 0 && !IsWhite(static_cast<uint8_t>(text[k]))) --k;
  if (k > 0) return k;
  return rest_fits ? static_cast<int16_t>(avail - 1) : limit;
}

}  // namespace

void SetCellObserver(CellObserver observer, void* context) {
  cell_observer = observer;
  cell_context = context;
}

int16_t ShowOneLine(int16_t width, int16_t avail, const char* text) {
  if (avail <= 0) return 0;
  GetCharPos();
  const LineOrigin origin{g.iXPos, g.iYPos, static_cast<int16_t>(8 * g.CharSize)};
  const int16_t cut = FindCut(width < 1 ? int16_t{1} : width, avail, text);
  int16_t n = ShowLine(origin, cut, text);
  // The terminator behind the text is never counted: that would make the run loop skip a byte
  // of the file at the next block.
  if (n > avail) n = avail;
  while (n < avail && text[n] == ' ') ++n;
  return n;
}

int16_t ShowLine(LineOrigin origin, int16_t cut, const char* text) {
  g.iXPos = origin.x;
  g.iYPos = origin.y;
  // Cleared up front as well as per byte, so that a line that draws nothing still ends with
  // NextLine and the next call makes progress.
  g.fNewLine = 0;
  int16_t i = 0;
  while (g.CharNo <= g.TextWidth && i <= cut) {
    g.fNewLine = 0;
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == 13 || c == 10) {
      // Only the LF of a CR LF pair goes with its CR. A lone CR or LF (news files written on
      // Linux end their lines with LF alone) takes nothing along: the byte after it is the
      // first letter of the next line.
      if (c == 13 && text[i + 1] == 10) ++i;
      c = ' ';
    }
    if (c == 26 || c == 0) {
      ++i;
      g.fNewLine = 1;
      if (g.CharNo > 1 || g.LineNo > 1) g.fNewPage = 1;
      break;
    }
    if (PutAccentedChar(c) == 1) {
      // Told before the page counts as drawn on, so that the observer knows the first cell of
      // a fresh page from the flag.
      if (cell_observer) cell_observer(g.LineNo, g.CharNo, c, cell_context);
      g.fPageDrawn = 1;
      g.iXPos = static_cast<int16_t>(g.iXPos + origin.advance);
      ++g.CharNo;
    }
    ++i;
  }
  if (g.fNewLine == 0) NextLine();
  return i;
}

void NextLine() {
  g.fNewLine = 1;
  g.CharNo = 1;
  if (g.LineNo < g.TextLen) {
    ++g.LineNo;
    GetCharPos();
  } else {
    g.fNewPage = 1;
  }
}

}  // namespace sys
