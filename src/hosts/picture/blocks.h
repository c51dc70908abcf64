// The machine's picture as blocks of window pixels: each picture pixel becomes a scale x scale
// block at its turned place, in 32-bit pixels of the caller's own format. Both window stages
// (the Xlib first picture and the SDL presenter) draw through this one routine, so that the
// picture SDL takes over is the one already on the screen.
#pragma once
#include <algorithm>
#include <cstdint>

#include "machine/machine.h"
#include "hosts/picture/textrender.h"
#include "hosts/picture/view.h"

namespace hosts::picture {

// What a picture pixel looks like in the target: the 16 colour numbers through the live
// palette (graphics mode) and the text colours, as the target's pixel values.
struct PixelColours {
  uint32_t graphics[16] = {};
  uint32_t text[16] = {};
  uint32_t black = 0;
};

// The text picture now shown (400 rows of colour numbers), read in text mode only.
using TextPicture = uint8_t[kTextPixelHeight][kTextPixelWidth];

// A 32-bit pixel buffer holding part of the window; pitch counts pixels, not bytes. `origin` is
// the window position of pixels[0]: a buffer smaller than the window holds just the part being
// drawn (a band of a change), the whole window's buffer has origin 0,0.
// What the target holds before a draw: the window's own pixels (compared, so that only blocks
// that differ count as changed), or scratch pixels (a band buffer: written straight, all changed).
enum class TargetHolds { Shown, Scratch };

struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  Point origin;
  TargetHolds holds = TargetHolds::Shown;
};

// Writes the turned-picture rectangle t (already clipped to the window, see ClipToSurface, and
// lying within the target) at the placement's origin, and returns the part whose blocks differ
// from what the target held before (empty when nothing changed). A block is always written
// whole, so its first pixel tells whether it differed.
Rect DrawBlocks(const machine::Machine& machine, const TextPicture& text,
                const PixelColours& colours, const Placement& place, Rect t, PixelTarget target);

// How many rows of the turned rectangle t, at `scale`, fit in a buffer of max_pixels pixels laid
// out at the rectangle's own width: at least one, so a buffer must hold one row of blocks.
constexpr int BandRows(Rect t, int scale, int max_pixels) {
  const int row_pixels = (t.x1 - t.x0 + 1) * scale * scale;
  return row_pixels > 0 ? std::max(1, max_pixels / row_pixels) : 1;
}

}  // namespace hosts::picture
