// The machine's picture as blocks of window pixels: each picture pixel becomes a scale x scale
// block at its turned place, in 32-bit pixels of the caller's own format. Both window stages
// (the Xlib first picture and the SDL presenter) draw through this one routine, so that the
// picture SDL takes over is the one already on the screen.
#pragma once
#include <cstdint>

#include "machine/machine.h"
#include "hosts/picture/textrender.h"
#include "hosts/picture/view.h"

namespace platform::view {

// What a picture pixel looks like in the target: the 16 colour numbers through the live
// palette (graphics mode) and the text colours, as the target's pixel values.
struct PixelColours {
  uint32_t graphics[16] = {};
  uint32_t text[16] = {};
  uint32_t black = 0;
};

// The text picture now shown (400 rows of colour numbers), read in text mode only.
using TextPicture = uint8_t[kTextPixelHeight][kTextPixelWidth];

// A 32-bit pixel buffer; pitch counts pixels, not bytes.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
};

// Writes the turned-picture rectangle t (already clipped to the target, see ClipToSurface) at
// the placement's origin, and returns the part whose blocks differ from what the target held
// before (empty when nothing changed). A block is always written whole, so its first pixel
// tells whether it differed.
Rect DrawBlocks(const Machine& machine, const TextPicture& text, const PixelColours& colours,
                const Placement& place, Rect t, PixelTarget target);

}  // namespace platform::view
