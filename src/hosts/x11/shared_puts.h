// Big puts of pixels through memory the X server shares with us (its MIT-SHM extension): a new
// page's bands are copied into a System V segment the server has attached, and each request
// names only where they lie, instead of the pixels going through the socket.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hosts/picture/view.h"

namespace hosts::x11 {

class SharedPuts {
 public:
  // A segment of `bytes` attached by the server; nullptr, with nothing left behind, when the
  // server lacks the extension, the connection is not a local socket (a remote server would
  // attach a segment of its own machine by that number), KOVANE_X11_NO_SHM=1 is set, or the
  // server refuses the attach (as it does a client it cannot check, over TCP). `format` is
  // the window's image format, made ready with XInitImage.
  static std::unique_ptr<SharedPuts> Open(Display* display, const XImage& format, size_t bytes);
  ~SharedPuts();
  SharedPuts(const SharedPuts&) = delete;
  SharedPuts& operator=(const SharedPuts&) = delete;

  // Queues the pixels (rows packed) for `drawable` at `at`; false, with nothing queued, when
  // they are bigger than the segment. May wait for the server to finish with earlier puts.
  bool Put(Drawable drawable, GC gc, const uint32_t* pixels, int width, int height,
           picture::Point at);
  // The same in two steps, for pixels drawn straight into the segment: room for width x height
  // pixels (nullptr when they are bigger than the segment; may wait as Put does), then the put
  // of what was drawn there, before any other call.
  uint32_t* Claim(int width, int height);
  void PutClaimed(Drawable drawable, GC gc, int width, int height, picture::Point at);
  size_t Bytes() const { return size_; }
  // Takes the server's word that it is done with a put: true when `event` was that.
  bool Completed(const XEvent& event);

 private:
  struct Stretch {
    size_t at = 0, bytes = 0;
  };
  // At most this many puts wait for the server; one more waits for the oldest first.
  static constexpr int kMaxPending = 256;

  SharedPuts(Display* display, const XImage& format, size_t bytes);
  bool Attach();
  size_t Reserve(size_t bytes);
  bool Overlaps(size_t at, size_t bytes) const;
  void WaitForOldest();

  Display* display_;
  XImage format_;
  XShmSegmentInfo info_{};
  size_t size_;
  int completion_type_ = 0;
  size_t next_ = 0;     // where the next put begins, unless it must go back to the start
  size_t claimed_ = 0;  // where the last Claim's room begins
  Stretch pending_[kMaxPending];
  int oldest_ = 0, count_ = 0;  // a ring of the puts the server may still be reading
};

}  // namespace hosts::x11
