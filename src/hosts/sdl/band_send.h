// Sending part of the picture to an X11 window without a window-sized buffer: the part's
// scaled, turned pixels are drawn into one small buffer a band of rows at a time, and each
// band is queued for the window by XPutImage (X11Blit::PutPixels).
#pragma once
#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/view.h"
#include "hosts/sdl/x11_blit.h"

namespace platform::sdlview {

class BandSender {
 public:
  explicit BandSender(X11Blit& blit) : blit_(blit) {}

  // Takes the picture's placement in a window of the given size; call before Send and again
  // whenever either changes. The buffer is allocated here, never while sending.
  void Place(const view::Placement& place, view::Size window);

  // Queues the picture rectangle (picture pixels, as the machine holds them) for the window,
  // drawn from the machine's pixels (text mode: from `text`). False when none of it lies in
  // the window.
  bool Send(const Machine& machine, const view::TextPicture& text,
            const view::PixelColours& colours, view::Rect picture_rect);

  // Queues the window outside the picture filled with `pixel`.
  void ClearMargins(uint32_t pixel);

 private:
  X11Blit& blit_;
  view::Placement place_;
  view::Size window_;
  std::vector<uint32_t> band_;
};

}  // namespace platform::sdlview
