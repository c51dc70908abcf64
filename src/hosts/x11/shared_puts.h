// Big puts of pixels through memory the X server shares with us (its MIT-SHM extension): a new
// page's bands are copied into a System V segment the server has attached, and each request
// names only where they lie, instead of the pixels going through the socket.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "hosts/picture/view.h"
#include "hosts/x11/shm_requests.h"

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

  // Sends the pixels (rows packed) for `drawable` at `at`; false, with nothing sent, when they
  // are bigger than the segment. Each put goes to the server at once, so that it copies one
  // while the next is drawn; a put waits only when the place it needs is still being read.
  bool Put(Drawable drawable, GC gc, const uint32_t* pixels, int width, int height,
           picture::Point at);
  // The same in two steps, for pixels drawn straight into the segment: room for width x height
  // pixels (nullptr when they are bigger than the segment; may wait as Put does), then the put
  // of what was drawn there, before any other call.
  uint32_t* Claim(int width, int height);
  void PutClaimed(Drawable drawable, GC gc, int width, int height, picture::Point at);
  size_t Bytes() const { return size_; }
  // Takes the server's word that it is done with a put: true when `event` was that. Once the
  // server is done with every put, the segment's pages are given back to the system (unless
  // the last page came less than a second before): a held page puts nothing through it, and
  // a new page's first band takes fresh pages again.
  bool Completed(const XEvent& event);
  // How often a put had to sleep until the server was done with the place it needed (each
  // time one more wake-up of the program).
  int BlockingWaits() const { return blocking_waits_; }
  // Puts the server may still be reading.
  int Pending() const { return count_; }

 private:
  struct Stretch {
    size_t at = 0, bytes = 0;
  };
  // At most this many puts wait for the server; one more waits for the oldest first.
  static constexpr int kMaxPending = 256;
  // Pages done within this long of the last keep the segment's pages (see Done).
  static constexpr std::chrono::milliseconds kKeepPagesWithin{1000};

  SharedPuts(Display* display, const ShmExtension& shm, const XImage& format, size_t bytes);
  bool Attach();
  size_t Reserve(size_t bytes);
  bool Overlaps(size_t at, size_t bytes) const;
  static Bool IsOurs(Display*, XEvent* event, XPointer self);  // our completion?
  bool TakeArrived();
  void WaitForOldest();
  void Retire();
  void Populate(size_t end);
  void Done();
  void GiveBack();

  Display* display_;
  ShmExtension shm_;
  XImage format_;
  XShmSegmentInfo info_{};
  size_t size_;
  size_t next_ = 0;     // where the next put begins, unless it must go back to the start
  size_t touched_ = 0;  // the end of the furthest put since the pages were last given back
  size_t claimed_ = 0;  // where the last Claim's room begins
  Stretch pending_[kMaxPending];
  int oldest_ = 0, count_ = 0;  // a ring of the puts the server may still be reading
  int blocking_waits_ = 0;
  std::chrono::steady_clock::time_point last_done_{};  // when the server was last done with all
};

}  // namespace hosts::x11
