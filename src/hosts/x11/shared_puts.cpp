// Pixels to the X server through a shared segment, written again only once the server is done.
#include "hosts/x11/shared_puts.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace hosts::x11 {
namespace {

// Errors the server sent while the segment was being attached (the one thread that talks to
// the server sets and reads it).
int attach_errors = 0;

int NoteAttachError(Display*, XErrorEvent*) {
  ++attach_errors;
  return 0;
}

size_t PageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

bool TurnedOff() {
  const char* off = std::getenv("KOVANE_X11_NO_SHM");
  return off && *off && std::strcmp(off, "0") != 0;
}

// A server reached by TCP may stand on another machine, where our segment's number names
// some other segment, or none.
bool LocalConnection(Display* d) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return ::getsockname(ConnectionNumber(d), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

}  // namespace

std::unique_ptr<SharedPuts> SharedPuts::Open(Display* display, const XImage& format, size_t bytes) {
  ShmExtension shm;
  if (TurnedOff() || !LocalConnection(display) || !OpenShmExtension(display, &shm)) return nullptr;
  std::unique_ptr<SharedPuts> puts(new SharedPuts(display, shm, format, bytes));
  if (!puts->Attach()) return nullptr;
  return puts;
}

SharedPuts::SharedPuts(Display* display, const ShmExtension& shm, const XImage& format,
                       size_t bytes)
    : display_(display), shm_(shm), format_(format), size_(bytes) {}

// The segment is marked for removal as soon as the server holds it: the kernel frees it when
// the last of the two lets go, however either of them ends.
bool SharedPuts::Attach() {
  info_.shmid = ::shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
  if (info_.shmid < 0) return false;
  void* address = ::shmat(info_.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    ::shmctl(info_.shmid, IPC_RMID, nullptr);
    return false;
  }
  info_.shmaddr = static_cast<char*>(address);
  info_.readOnly = True;   // the server only reads it
  XSync(display_, False);  // earlier requests' errors go to the usual handler
  attach_errors = 0;
  const XErrorHandler before = XSetErrorHandler(NoteAttachError);
  ShmAttach(display_, shm_, &info_);
  XSync(display_, False);
  XSetErrorHandler(before);
  ::shmctl(info_.shmid, IPC_RMID, nullptr);
  if (attach_errors) {
    ::shmdt(address);
    info_.shmaddr = nullptr;
    return false;
  }
  return true;
}

// The server may still read puts in flight from its own mapping, which outlives ours.
SharedPuts::~SharedPuts() {
  if (!info_.shmaddr) return;
  ShmDetach(display_, shm_, info_);
  ::shmdt(info_.shmaddr);
}

bool SharedPuts::Put(Drawable drawable, GC gc, const uint32_t* pixels, int width, int height,
                     picture::Point at) {
  uint32_t* to = Claim(width, height);
  if (!to) return false;
  std::memcpy(to, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  PutClaimed(drawable, gc, width, height, at);
  return true;
}

uint32_t* SharedPuts::Claim(int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (bytes > size_) return nullptr;
  claimed_ = Reserve(bytes);
  return reinterpret_cast<uint32_t*>(info_.shmaddr + claimed_);
}

void SharedPuts::PutClaimed(Drawable drawable, GC gc, int width, int height, picture::Point at) {
  XImage image = format_;
  image.width = width;
  image.height = height;
  image.bytes_per_line = width * 4;
  image.data = info_.shmaddr + claimed_;
  ShmPutImage(display_, shm_, drawable, gc, image, info_, at.x, at.y);
  // Held in Xlib's buffer, the put would reach the server only when the segment is full and a
  // put must wait for the oldest: then the program sleeps until the server has copied them
  // all, every few bands. Sent now, it is copied while the next band is drawn, and its
  // completion is already in the socket when its place is needed again.
  XFlush(display_);
}

bool SharedPuts::Completed(const XEvent& event) {
  if (event.type != shm_.completion_type ||
      reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != info_.shmseg)
    return false;
  Retire();
  if (count_ == 0) Done();
  return true;
}

// The server answers puts in the order they were made.
void SharedPuts::Retire() {
  if (count_ == 0) return;
  oldest_ = (oldest_ + 1) % kMaxPending;
  --count_;
}

// The pages a put is about to write, taken in one call rather than in a fault each (the
// pages given back are faulted in afresh at every new page). A kernel without the call
// faults them in as the copy writes.
void SharedPuts::Populate(size_t end) {
  const size_t page = PageSize();
  const size_t from = touched_ / page * page;
  const size_t to = std::min(size_, (end + page - 1) / page * page);
  if (to > from) ::madvise(info_.shmaddr + from, to - from, MADV_POPULATE_WRITE);
  touched_ = end;
}

// Taking fresh pages costs a new page some 200 µs (faulting them in, in both processes): pages
// that follow one another closely, as at a page time of 0, keep them; a board whose pages
// stand for a second or more gives them back after each.
void SharedPuts::Done() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_done_ >= kKeepPagesWithin) GiveBack();
  last_done_ = now;
}

// Neither side reads the pages now: they are freed in both processes (the segment is
// shared memory, whose pages MADV_REMOVE frees for every mapping), not only unmapped in ours.
// The next put starts at the segment's start, on pages it faults in afresh.
void SharedPuts::GiveBack() {
  if (touched_ == 0) return;
  const size_t page = PageSize();
  ::madvise(info_.shmaddr, std::min(size_, (touched_ + page - 1) / page * page), MADV_REMOVE);
  touched_ = 0;
  next_ = 0;
}

// The next stretch after the last put, or the segment's start when the rest is too short;
// taken once no put the server may still be reading lies in it.
size_t SharedPuts::Reserve(size_t bytes) {
  const size_t at = next_ + bytes <= size_ ? next_ : 0;
  while (count_ == kMaxPending || Overlaps(at, bytes))
    if (!TakeArrived()) WaitForOldest();
  pending_[(oldest_ + count_) % kMaxPending] = {at, bytes};
  ++count_;
  next_ = at + bytes;
  if (next_ > touched_) Populate(next_);
  return at;
}

bool SharedPuts::Overlaps(size_t at, size_t bytes) const {
  for (int i = 0; i < count_; ++i) {
    const Stretch& p = pending_[(oldest_ + i) % kMaxPending];
    if (p.at < at + bytes && at < p.at + p.bytes) return true;
  }
  return false;
}

Bool SharedPuts::IsOurs(Display*, XEvent* e, XPointer self) {
  const auto* puts = reinterpret_cast<const SharedPuts*>(self);
  return e->type == puts->shm_.completion_type &&
         reinterpret_cast<const XShmCompletionEvent*>(e)->shmseg == puts->info_.shmseg;
}

// A completion the server has already sent, taken without sleeping (XCheckIfEvent reads what
// the socket holds and never blocks); every other event stays queued in its order for the
// host's own reading. A put follows at once: the pages are kept.
bool SharedPuts::TakeArrived() {
  XEvent event;
  if (!XCheckIfEvent(display_, &event, IsOurs, reinterpret_cast<XPointer>(this))) return false;
  Retire();
  return true;
}

// The server is still reading the place a put needs: XIfEvent sleeps until the completion
// comes, leaving every other event queued as TakeArrived does.
void SharedPuts::WaitForOldest() {
  XEvent event;
  XIfEvent(display_, &event, IsOurs, reinterpret_cast<XPointer>(this));
  ++blocking_waits_;
  Retire();
}

}  // namespace hosts::x11
