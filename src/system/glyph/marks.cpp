// The strokes of the Vietnamese marks, drawn at the cursor cell as lines and arcs whose
// geometry grows with the magnification.
#include "system/state/state.h"
#include "system/glyph/glyph.h"
#include "machine/graphics/graphics.h"

namespace sys {

namespace {

// The line style every mark is drawn with: solid, three pixels wide from magnification 2 up.
// The routines that draw arcs set it again after each arc, so that whatever style an arc was
// drawn in, the next mark finds this one in force.
void SetMarkLineStyle() {
  bgi::setlinestyle(bgi::SOLID_LINE, 0, g.CharSize < 2 ? bgi::NORM_WIDTH : bgi::THICK_WIDTH);
}

// From magnification 3 up the circumflex and the breve stand two pixels further right.
int CapShift() { return g.CharSize >= 3 ? 2 : 0; }

// x of a moved acute, grave or hook: the right edge of the cell, clear of the cap mark.
int MovedX() { return g.iXPos + g.C8CharSize; }

}  // namespace

void DauMu() {
  const int x = g.iXPos + CapShift();
  const int y = g.iYPos;
  const int s = g.CharSize;
  bgi::line(x, y - s, x + g.C3CharSize, y - g.C2CharSize);
  bgi::line(x + g.C3CharSize, y - g.C2CharSize, x + g.C6CharSize, y - s);
}

void DauA() {
  bgi::arc(g.iXPos + g.C3CharSize + CapShift(), g.iYPos - g.C3CharSize, 190, 350, g.C2CharSize);
  SetMarkLineStyle();
}

void DauO(int16_t fLower) {
  const int x = g.iXPos;
  const int y = g.iYPos;
  const int seven = g.C3CharSize + g.C4CharSize;  // there is no 7-fold multiple of its own
  if (fLower) {
    bgi::line(x + g.C6CharSize, y + g.C2CharSize, x + seven, y);
  } else {
    // The 2 and the 8 are pixels at every magnification: the capital's horn stands higher.
    bgi::line(x + g.C6CharSize, y + g.C2CharSize - 2, x + seven, y - 8);
  }
}

void DauSac(CharDesc& desc) {
  const int a = desc.fCapAbove ? MovedX() : g.iXPos + g.C4CharSize;
  const int y = g.iYPos;
  const int s = g.CharSize;
  bgi::line(a, y - s, a + s, y - g.C3CharSize);
  if (s >= 3) bgi::line(a - 2, y - s, a - 2 + s, y - g.C3CharSize);
}

void DauHuyen(CharDesc& desc) {
  // Moved, the grave's lower end is at 8 magnifications like the acute's, not at 9.
  const int a = desc.fCapAbove ? MovedX() : g.iXPos + g.C5CharSize;
  const int y = g.iYPos;
  const int s = g.CharSize;
  bgi::line(a, y - s, a - s, y - g.C3CharSize);
  if (s >= 3) bgi::line(a - 2, y - s, a - 2 - s, y - g.C3CharSize);
}

void DauHoi(CharDesc& desc) {
  const int c = desc.fCapAbove ? MovedX() : g.iXPos + g.C4CharSize;
  const int y = g.iYPos;
  // Three quarters of a circle from its lowest point round to its leftmost, then the stem.
  bgi::arc(c, y - g.C3CharSize, 270, 180, g.CharSize);
  SetMarkLineStyle();
  bgi::line(c, y - g.C2CharSize, c, y - g.CharSize);
}

void DauNga() {
  const int x = g.iXPos;
  const int y = g.iYPos - g.C4CharSize;
  bgi::arc(x + g.C3CharSize, y, 0, 180, g.CharSize);
  SetMarkLineStyle();
  bgi::arc(x + g.C5CharSize, y, 180, 0, g.CharSize);
  SetMarkLineStyle();
}

void DauNang() {
  const int b = g.iXPos + g.C3CharSize;
  const int c = g.iYPos + g.C9CharSize;
  if (g.CharSize >= 2) {
    // The same pixel size at every magnification from 2 up.
    bgi::line(b, c, b + 4, c);
    bgi::line(b, c + 2, b + 4, c + 2);
  } else {
    bgi::line(b, c, b + 1, c);
  }
}

void DauNgang(CharDesc& desc) {
  const int x = g.iXPos;
  const int y = g.iYPos;
  if (desc.cCode == 0x40) {
    // The 1 and the 3 are pixels: short strokes just above the top of the d's stem.
    bgi::line(x + g.C4CharSize, y, x + g.C8CharSize, y);
    bgi::line(x + g.C5CharSize, y - 1, x + g.C6CharSize + g.CharSize, y - 1);
    if (g.CharSize >= 2) bgi::line(x + g.C5CharSize, y - 3, x + g.C6CharSize + g.CharSize, y - 3);
  } else {
    bgi::line(x - g.CharSize, y + g.C3CharSize, x + g.C3CharSize, y + g.C3CharSize);
  }
}

}  // namespace sys
