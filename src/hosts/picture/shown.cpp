// The record of what the window shows, and the changes found against it.
#include "hosts/picture/shown.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "hosts/picture/nibble_row.h"

namespace hosts::picture {
namespace {

static_assert(kPictureWidth % kNibbleGroup == 0, "the record is packed in whole groups");

Rect WholePicture() { return {0, 0, kPictureWidth - 1, kPictureHeight - 1}; }

bool SamePhase(TextRenderPhase a, TextRenderPhase b) {
  return a.blink_visible == b.blink_visible && a.cursor_visible == b.cursor_visible;
}

uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The byte of a word that comes first in memory, and the one that comes last, among those set.
int FirstByte(uint64_t bits) {
  return (std::endian::native == std::endian::little ? std::countr_zero(bits)
                                                     : std::countl_zero(bits)) /
         8;
}
int LastByte(uint64_t bits) {
  return 7 - (std::endian::native == std::endian::little ? std::countl_zero(bits)
                                                         : std::countr_zero(bits)) /
                 8;
}

// The first and the last column in x0..x1 where a and b differ, eight columns at a time (a
// held page's tick compares a few dozen short rows: a byte loop was most of its time). False
// when the columns are the same.
bool DifferingSpan(const uint8_t* a, const uint8_t* b, int& x0, int& x1) {
  int lo = x0;
  while (lo + 8 <= x1 + 1 && Word(a + lo) == Word(b + lo)) lo += 8;
  if (lo + 8 <= x1 + 1) {
    lo += FirstByte(Word(a + lo) ^ Word(b + lo));
  } else {
    while (lo <= x1 && a[lo] == b[lo]) ++lo;
    if (lo > x1) return false;
  }
  int hi = x1;
  while (hi - 7 >= lo && Word(a + hi - 7) == Word(b + hi - 7)) hi -= 8;
  if (hi - 7 >= lo) {
    hi = hi - 7 + LastByte(Word(a + hi - 7) ^ Word(b + hi - 7));
  } else {
    while (a[hi] == b[hi]) --hi;  // stops at lo at the latest
  }
  x0 = lo;
  x1 = hi;
  return true;
}

// Copies len bytes (at least one) in words, the last one overlapping the one before, and the
// rest of a span shorter than a word in one step of each smaller width: a tick's spans are a
// dozen bytes, for which a call of memcpy cost more than the copy. A new page's rows of
// hundreds of bytes go to memcpy's wide moves.
void CopySpan(uint8_t* to, const uint8_t* from, int len) {
  if (len > 64) {
    std::memcpy(to, from, static_cast<size_t>(len));
    return;
  }
  if (len >= 8) {
    for (int i = 0; i + 8 < len; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + len - 8, from + len - 8, 8);
    return;
  }
  int i = 0;
  if (len & 4) {
    std::memcpy(to, from, 4);
    i = 4;
  }
  if (len & 2) {
    std::memcpy(to + i, from + i, 2);
    i += 2;
  }
  if (len & 1) to[i] = from[i];
}

// Compares columns x0..x1 of row y of a picture with what the window shows, takes the new
// pixels into the record, and grows r (rows are visited top down) by the span that differed.
// True when the row differed.
bool TakeRowChange(const uint8_t* next, uint8_t* shown, int y, int x0, int x1, Rect& r) {
  if (!DifferingSpan(next, shown, x0, x1)) return false;
  CopySpan(shown + x0, next + x0, x1 - x0 + 1);
  AddRowSpan(r, y, x0, x1);
  return true;
}

}  // namespace

// When only the blink phase moved on, nothing but the cursor's cell and blinking cells can
// look different, so only their rows need comparing; otherwise every row may.
void RowsThatMayDiffer(const machine::TextScreen& text, bool phase_only,
                       bool rows[machine::kTextRows]) {
  for (int row = 0; row < machine::kTextRows; ++row) {
    bool blinks = !phase_only;
    for (int col = 0; col < machine::kTextColumns && !blinks; ++col)
      blinks = (text.cells[row][col].attr & 0x80) != 0;
    rows[row] = blinks;
  }
  const int cursor_row = text.win_top + text.cur_y - 2;
  if (cursor_row >= 0 && cursor_row < machine::kTextRows) rows[cursor_row] = true;
}

// Left unfilled: a page in graphics mode never touches the text records, so their memory is
// never made resident, and each is written before it is read (the first change is whole;
// a render's own fields are initialised, its pixels are not).
ShownPicture::ShownPicture()
    : graphics_shown_(std::make_unique_for_overwrite<GraphicsPixels>()),
      text_shown_(std::make_unique_for_overwrite<TextPixels>()),
      renders_(std::make_unique_for_overwrite<PhaseRender[]>(4)) {}

bool ShownPicture::SamePalette(const machine::Palette& a, const machine::Palette& b) {
  return a.size == b.size && std::memcmp(a.colors, b.colors, sizeof a.colors) == 0;
}

ShownPicture::Change ShownPicture::Take(machine::Machine& machine, TextRenderPhase phase,
                                        bool redraw) {
  const bool whole = redraw || !shown_any_ || machine.mode != mode_;
  mode_ = machine.mode;
  shown_any_ = true;
  Change c;
  c.whole = whole;
  c.rect = machine.mode == machine::DisplayMode::Graphics ? GraphicsChange(machine, whole)
                                                          : TextChange(machine.text, phase, whole);
  if (!whole) c.rows = changed_rows_;
  return c;
}

// A change without a recorded rectangle (someone cleared the screen) is looked for over the
// whole picture; within the rectangle, only the part whose pixels differ from the record
// counts (a redrawn countdown changes only its last digit on most ticks).
Rect ShownPicture::GraphicsChange(machine::Machine& machine, bool whole) {
  machine::Framebuffer& fb = machine.fb;
  Rect r;
  if (whole) {
    for (int y = 0; y < kPictureHeight; ++y)
      PackNibbleRow(fb.pixels[y], graphics_shown_->px[y], kPictureWidth);
    r = WholePicture();
  } else if (fb.serial != fb_serial_) {
    const Rect dirty = fb.dirty.Empty() ? WholePicture()
                                        : Rect{std::max(fb.dirty.x0, 0), std::max(fb.dirty.y0, 0),
                                               std::min(fb.dirty.x1, kPictureWidth - 1),
                                               std::min(fb.dirty.y1, kPictureHeight - 1)};
    r = TakeNibbleBox(
        {fb.pixels[0], kPictureWidth, graphics_shown_->px[0], kPictureWidth / 2, kPictureWidth},
        dirty, changed_rows_);
  }
  fb.dirty = machine::DirtyRect{};
  fb_serial_ = fb.serial;
  return r;
}

const ShownPicture::TextPixels& ShownPicture::RenderFor(const machine::TextScreen& text,
                                                        TextRenderPhase phase) {
  PhaseRender& r = renders_[(phase.blink_visible ? 2 : 0) + (phase.cursor_visible ? 1 : 0)];
  if (!r.valid || r.serial != text.serial) {
    RenderTextScreen(text, phase, r.pixels.px);
    r.valid = true;
    r.serial = text.serial;
  }
  return r.pixels;
}

// Text mode is rendered whole (it is small) and compared with what the window shows, so that
// a cursor blink or one changed cell sends only its own pixels.
Rect ShownPicture::TextChange(const machine::TextScreen& text, TextRenderPhase phase, bool whole) {
  if (!whole && text.serial == text_serial_ && SamePhase(phase, phase_)) return {};
  const TextPixels& next = RenderFor(text, phase);
  bool rows[machine::kTextRows];
  RowsThatMayDiffer(text, text.serial == text_serial_ && !whole, rows);
  text_serial_ = text.serial;
  phase_ = phase;
  if (whole) {
    std::memcpy(text_shown_->px, next.px, sizeof text_shown_->px);
    return WholePicture();
  }
  Rect r;
  for (int y = 0; y < kTextPixelHeight; ++y)
    changed_rows_[y + kTextTop] =
        rows[y / (kTextPixelHeight / machine::kTextRows)] &&
        TakeRowChange(next.px[y], text_shown_->px[y], y, 0, kTextPixelWidth - 1, r);
  if (!r.Empty()) {
    r.y0 += kTextTop;
    r.y1 += kTextTop;
  }
  return r;
}

}  // namespace hosts::picture
