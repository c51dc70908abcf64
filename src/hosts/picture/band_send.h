// Sending part of the picture to a window without a window-sized buffer: the part's scaled,
// turned pixels are drawn into one small buffer a band of rows at a time, and each band is
// handed to the window's sink (an XPutImage of the window system's connection).
#pragma once
#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/view.h"

namespace hosts::picture {

// Where the bands go: queues pixels for the window without waiting for it.
class PixelSink {
 public:
  virtual ~PixelSink() = default;
  // A width x height block of 32-bit pixels (the window's format, rows packed) at `at`.
  virtual void PutPixels(const uint32_t* pixels, int width, int height, Point at) = 0;
  // The window's rectangles filled with one pixel value.
  virtual void Fill(const Rect* rects, int count, uint32_t pixel) = 0;
};

class BandSender {
 public:
  explicit BandSender(PixelSink& sink) : sink_(sink) {}

  // Takes the picture's placement in a window of the given size; call before Send and again
  // whenever either changes. The buffer is allocated here, never while sending.
  void Place(const Placement& place, Size window);

  // Queues the picture rectangle (picture pixels, as the machine holds them) for the window,
  // drawn from the machine's pixels (text mode: from `text`). False when none of it lies in
  // the window.
  bool Send(const machine::Machine& machine, const TextPicture& text, const PixelColours& colours,
            Rect picture_rect);

  // Queues the window outside the picture filled with `pixel`.
  void ClearMargins(uint32_t pixel);

 private:
  PixelSink& sink_;
  Placement place_;
  Size window_;
  std::vector<uint32_t> band_;
};

}  // namespace hosts::picture
