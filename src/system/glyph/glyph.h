// Vietnamese letters on the graphics page: the code page's decomposition table, the
// character descriptor, the mark strokes, and the output of one character at the cursor.
#pragma once
#include <cstdint>

namespace sys {

// A code byte on its way from GetCharCode to the mark routines.
struct CharDesc {
  uint8_t cBase;      // in: the code byte; out: the base letter to draw
  uint8_t cCode;      // the code byte to decompose; never changed
  uint8_t cCap;       // 0 none, 1 breve (a, A) or horn (o, O, u, U), 2 circumflex
  uint8_t cTone;      // 0 none, 1 acute, 2 grave, 3 hook, 4 tilde, 5 dot below, 6 bar of d/D
  uint8_t fCapAbove;  // the cap mark stands above the letter (breve, circumflex)
};

// 26 rows (vowel with one cap mark) of 8 columns: tones 0-5, base letter, group's first row.
extern const uint8_t VietTable[26][8];

// 1 when cCode is a letter of the code page (descriptor filled), 0 otherwise (untouched).
int16_t GetCharCode(CharDesc& desc);

// The marks, drawn at the cursor (g.iXPos, g.iYPos) in the current colour and line style.
void DauMu();
void DauA();
void DauO(int16_t fLower);
void DauSac(CharDesc& desc);
void DauHuyen(CharDesc& desc);
void DauHoi(CharDesc& desc);
void DauNga();
void DauNang();
void DauNgang(CharDesc& desc);

// Draws byte c (low 8 bits) at the cursor. 1 when it took a cell, 0 when a blank was swallowed.
int16_t PutAccentedChar(int16_t c);

// Puts the letter draw(b) would draw at the cursor: copied from a stamp of it drawn once for
// the current magnification and drawing state, or drawn when it cannot be stamped.
void StampLetter(uint8_t b, void (*draw)(uint8_t));
// On by default; off, every letter is drawn stroke by stroke (the stamps' reference in tests).
void UseLetterStamps(bool on);

}  // namespace sys
