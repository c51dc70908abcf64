// Puts the machine's picture into the board's X11 window: only what changed since the last
// time, through the live palette, scaled, turned and centred, sent from a small band buffer
// and never waited for (the host's sleep flushes); a new page's big bands go through shared
// memory when the server offers it (SharedPuts), small changes through the socket. The window
// has no pixel copy of its own: what it shows is kept as the picture's colour numbers
// (hosts::picture::ShownPicture),
// and an Expose sends everything again from the machine's pixels.
#pragma once
#include <X11/Xlib.h>

#include <memory>

#include "machine/machine.h"
#include "hosts/picture/band_send.h"
#include "hosts/picture/blocks.h"
#include "hosts/picture/shown.h"
#include "hosts/picture/view.h"
#include "hosts/x11/shared_puts.h"
#include "hosts/x11/window.h"

namespace hosts::x11 {

// XPutImage (or XShmPutImage) and XFillRectangle on the window, one GC, the image format
// looked up once.
class WindowSink final : public picture::PixelSink {
 public:
  explicit WindowSink(const BoardWindow& window);
  ~WindowSink() override;
  WindowSink(const WindowSink&) = delete;
  WindowSink& operator=(const WindowSink&) = delete;

  void PutPixels(const uint32_t* pixels, int width, int height, picture::Point at) override;
  void Fill(const picture::Rect* rects, int count, uint32_t pixel) override;
  int ClaimablePixels() const override;
  uint32_t* Claim(int width, int height) override;
  void PutClaimed(int width, int height, picture::Point at) override;
  // The server's completion event of a shared put: true when `event` was one.
  bool Completed(const XEvent& event) { return shared_ && shared_->Completed(event); }

 private:
  const BoardWindow& window_;
  GC gc_ = nullptr;
  XImage format_{};  // the window's image format, with no pixels
  bool ready_ = false;
  std::unique_ptr<SharedPuts> shared_;  // none: every put through the socket
};

class Presenter {
 public:
  Presenter(const BoardWindow& window, int requested_scale, int degrees);

  // Queues what changed in the machine since the last call for the window; nothing when
  // nothing changed. Consumes machine.fb.dirty. `phase` is text mode's blink phase. True when
  // something was queued (the caller flushes, or its sleep does).
  bool Present(machine::Machine& machine, picture::TextRenderPhase phase);
  // The window changed size, or lost its pixels: everything again at the next Present.
  void Redraw() { redraw_ = true; }
  // An event for the presenter itself (the server done with a shared put): true when taken.
  bool Completed(const XEvent& event) { return sink_.Completed(event); }

 private:
  const BoardWindow& window_;
  WindowSink sink_;
  picture::BandSender bands_;
  picture::ShownPicture shown_;
  picture::PixelColours colours_;
  int requested_scale_;
  int degrees_;
  picture::Size placed_for_;
  bool redraw_ = true;
};

}  // namespace hosts::x11
