// Sending part of the picture to a window without a window-sized buffer: the part's scaled,
// turned pixels are drawn a band of rows at a time, straight into memory the window system
// reads (a shared segment) where the sink offers it, otherwise into one small buffer that is
// handed to the sink (an XPutImage of the window system's connection).
#pragma once
#include <cstdint>
#include <memory>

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

  // The most pixels one Claim may ask for; 0 when the sink has no memory of its own to draw
  // into (then every band goes through PutPixels).
  virtual int ClaimablePixels() const { return 0; }
  // Room for a width x height block (rows packed) to be drawn into and then queued by
  // PutClaimed, before any other call; nullptr when the sink would rather take it by
  // PutPixels (a block too small to be worth it). May wait for the window system to be done
  // with earlier blocks. Never more than ClaimablePixels.
  virtual uint32_t* Claim(int /*width*/, int /*height*/) { return nullptr; }
  // Queues the block drawn into the last Claim at `at`.
  virtual void PutClaimed(int /*width*/, int /*height*/, Point /*at*/) {}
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
  // The same for only the rows of the rectangle that changed (rows[y] for each picture row
  // y of it; nullptr: all of them), in runs of rows.
  bool SendRows(const machine::Machine& machine, const TextPicture& text,
                const PixelColours& colours, Rect picture_rect, const bool* rows);

  // Queues the window outside the picture filled with `pixel`.
  void ClearMargins(uint32_t pixel);

 private:
  PixelSink& sink_;
  Placement place_;
  Size window_;
  // Left unfilled: with a sink that offers its own memory only a held page's few small
  // blocks pass through here, and the rest of the buffer is never made resident.
  std::unique_ptr<uint32_t[]> band_;
  int band_pixels_ = 0;
};

}  // namespace hosts::picture
