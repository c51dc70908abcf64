// One byte of text at the cursor: a code-page letter as base letter and marks, any other byte
// as the font's glyph; runs of blanks kept to one cell.
#include "system/state/state.h"
#include "system/glyph/glyph.h"
#include "machine/graphics/graphics.h"

namespace sys {

namespace {

constexpr uint8_t kBlank = 0x20;

// The bytes handed to the decomposition: the bar letters, the y tones and everything from 0x7B
// up. The plain vowels are drawn as themselves, which is what their decomposition would give.
bool IsComposed(uint8_t b) { return b == 0x40 || b == 0x5E || b == 0x60 || b >= 0x7B; }

bool IsLowerAscii(uint8_t b) { return b >= 'a' && b <= 'z'; }

// The font draws only the glyph's own pixels, so marks already drawn around the cell survive.
void DrawGlyph(uint8_t b) {
  char text[3] = {};
  text[0] = static_cast<char>(b);
  bgi::outtextxy(g.iXPos, g.iYPos, text);
}

void DrawCapMark(const CharDesc& desc) {
  switch (desc.cCap) {
    case 1:
      if ((desc.cBase & ~0x20) == 'A') {
        DauA();
      } else {
        DauO(IsLowerAscii(desc.cBase) ? 1 : 0);
      }
      break;
    case 2: DauMu(); break;
    default: break;
  }
}

void DrawToneMark(CharDesc& desc) {
  switch (desc.cTone) {
    case 1: DauSac(desc); break;
    case 2: DauHuyen(desc); break;
    case 3: DauHoi(desc); break;
    case 4: DauNga(); break;
    case 5: DauNang(); break;
    case 6:
      if (desc.cCode == 0x40 || desc.cCode == 0x5E) DauNgang(desc);
      break;
    default: break;
  }
}

// The letter of a byte other than a blank, marks included.
void DrawLetter(uint8_t b) {
  if (!IsComposed(b)) {
    DrawGlyph(b);
    return;
  }
  CharDesc desc{};
  desc.cBase = b;
  desc.cCode = b;
  GetCharCode(desc);  // no letter (0x7F, 0xFF, ...): cBase stays b, no marks
  DrawGlyph(desc.cBase);
  DrawCapMark(desc);
  DrawToneMark(desc);
}

}  // namespace

int16_t PutAccentedChar(int16_t c) {
  const uint8_t b = static_cast<uint8_t>(c & 0xFF);
  g.fNewLine = 0;
  if (b == kBlank) {
    // A blank never opens a line and never follows a drawn blank.
    if (g.fSuppressBlank || g.iXPos == g.LeftMargin) return 0;
    g.fSuppressBlank = 1;
    DrawGlyph(b);
    return 1;
  }
  g.fSuppressBlank = 0;
  StampLetter(b, &DrawLetter);
  return 1;
}

}  // namespace sys
