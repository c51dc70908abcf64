// Draws the text screen as a VGA shows it in mode 3: 80x25 cells of 8x16 pixels (640x400) with
// the font in use, the attribute's colours, blinking characters and the underline cursor. Both
// hosts present text mode through this one routine.
#pragma once
#include <cstdint>

#include "machine/conio/textscreen.h"

namespace hosts::picture {

constexpr int kTextPixelWidth = 640;
constexpr int kTextPixelHeight = 400;

// The 16 text-mode colours as 0xRRGGBB (the standard CGA/EGA set, brown at 0xAA5500).
extern const uint32_t kTextColours[16];

struct TextRenderPhase {
  bool blink_visible = true;   // blinking characters show their foreground
  bool cursor_visible = true;  // the underline cursor is drawn
};

// Blink timing of text mode in the window. The VGA toggles its cursor every 8 and blinking
// characters every 16 frames at 70 Hz; we blink at about half that pace (266 ms per cursor
// phase, 532 ms per character phase), which reads as calmly as a DOS screen and halves the
// wake-ups. Character phases fall on cursor phase edges, so text mode wakes at most once per
// 266 ms.
constexpr int64_t kCursorPhaseMs = 266;
constexpr int64_t kBlinkPhaseMs = 2 * kCursorPhaseMs;

// The phase a window shows at the given time of the machine's clock (text mode only).
constexpr TextRenderPhase WindowPhaseAt(int64_t now_ms) {
  return {.blink_visible = (now_ms / kBlinkPhaseMs) % 2 == 0,
          .cursor_visible = (now_ms / kCursorPhaseMs) % 2 == 0};
}

// out: 400 rows of 640 colour indices into kTextColours.
void RenderTextScreen(const machine::TextScreen& screen, TextRenderPhase phase,
                      uint8_t out[kTextPixelHeight][kTextPixelWidth]);

}  // namespace hosts::picture
