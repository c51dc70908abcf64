// What a window without a pixel surface of its own shows, kept as the picture's colour numbers,
// and the part of the machine's screen that differs from it: the window host sends only that
// part (a countdown's one changed digit), drawn straight from the machine's pixels.
#pragma once
#include <cstdint>
#include <memory>

#include "machine/machine.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/textrender.h"
#include "hosts/picture/view.h"

namespace hosts::picture {

// Which text rows may look different from the last picture: with phase_only (only the blink
// phase moved on) the rows holding the cursor or a blinking cell, otherwise every row.
void RowsThatMayDiffer(const machine::TextScreen& text, bool phase_only,
                       bool rows[machine::kTextRows]);

class ShownPicture {
 public:
  ShownPicture();
  ShownPicture(const ShownPicture&) = delete;
  ShownPicture& operator=(const ShownPicture&) = delete;

  struct Change {
    Rect rect;           // picture pixels to send; empty when nothing changed
    bool whole = false;  // everything, margins included, must be sent again
    // For each picture row of rect, whether any of its pixels differed (a new page leaves
    // a third of its rows as they were); nullptr when every row must be sent. Valid until
    // the next Take.
    const bool* rows = nullptr;
  };
  // What changed since the last call, taken into the record. Consumes machine.fb.dirty.
  // `phase` is text mode's blink phase (ignored in graphics mode); `redraw` asks for the whole
  // picture (the window changed size or lost its pixels). `colours.graphics` follows the
  // palette, mapped through `map` (0xRRGGBB to the window's pixel) whenever it changes.
  template <typename Map>
  Change Take(machine::Machine& machine, TextRenderPhase phase, bool redraw, PixelColours& colours,
              Map map) {
    const bool palette = !SamePalette(machine.fb.palette, palette_);
    if (palette) {
      for (int i = 0; i < 16; ++i)
        colours.graphics[i] = map(machine::HardwareRgb(machine.fb.palette.colors[i]));
      palette_ = machine.fb.palette;
    }
    return Take(machine, phase, redraw || palette);
  }

  // The text picture now shown, for drawing text mode.
  const TextPicture& Text() const { return text_shown_->px; }

 private:
  struct TextPixels {
    TextPicture px;
  };
  // Two colour numbers a byte (hosts/picture/nibble_row.h): half the memory of the
  // machine's own screen.
  struct GraphicsPixels {
    uint8_t px[machine::kScreenHeight][machine::kScreenWidth / 2];
  };
  struct PhaseRender {
    bool valid = false;
    uint32_t serial = 0;
    TextPixels pixels;
  };

  static bool SamePalette(const machine::Palette& a, const machine::Palette& b);
  Change Take(machine::Machine& machine, TextRenderPhase phase, bool redraw);
  Rect GraphicsChange(machine::Machine& machine, bool whole);
  Rect TextChange(const machine::TextScreen& text, TextRenderPhase phase, bool whole);
  const TextPixels& RenderFor(const machine::TextScreen& text, TextRenderPhase phase);

  bool changed_rows_[kPictureHeight] = {};  // Change::rows, set for the rows of each rect found
  bool shown_any_ = false;
  machine::DisplayMode mode_ = machine::DisplayMode::Text;
  uint32_t fb_serial_ = 0;
  machine::Palette palette_{};
  uint32_t text_serial_ = 0;
  TextRenderPhase phase_;
  std::unique_ptr<GraphicsPixels> graphics_shown_;
  std::unique_ptr<TextPixels> text_shown_;
  // The text screen rendered in each of the four blink phases: while the screen stands
  // still, blinking only swaps between cached renders.
  std::unique_ptr<PhaseRender[]> renders_;
};

}  // namespace hosts::picture
