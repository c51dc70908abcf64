// Draws the text screen as a VGA shows it in mode 3: 80x25 cells of 8x16 pixels (640x400) with
// the font in use, the attribute's colours, blinking characters and the underline cursor. Both
// hosts present text mode through this one routine.
#pragma once
#include <cstdint>

#include "machine/conio/textscreen.h"

namespace platform {

constexpr int kTextPixelWidth = 640;
constexpr int kTextPixelHeight = 400;

// The 16 text-mode colours as 0xRRGGBB (the standard CGA/EGA set, brown at 0xAA5500).
extern const uint32_t kTextColours[16];

struct TextRenderPhase {
  bool blink_visible = true;   // blinking characters show their foreground
  bool cursor_visible = true;  // the underline cursor is drawn
};

// out: 400 rows of 640 colour indices into kTextColours.
void RenderTextScreen(const TextScreen& screen, TextRenderPhase phase,
                      uint8_t out[kTextPixelHeight][kTextPixelWidth]);

}  // namespace platform
