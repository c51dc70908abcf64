/*
 * Writes the attach, detach and put requests straight into Xlib's output buffer and turns the
 * server's completion event into an XEvent. OpenShmExtension must succeed first, since the other
 * calls stamp their requests with the opcode it stores. No request asks for a reply, so a refusal
 * arrives later as an X error.
 */
#include "hosts/x11/shm_requests.h"

#include <X11/Xlibint.h>
#include <X11/extensions/shmproto.h>

namespace hosts::x11 {
namespace {

// The wire's completion event as Xlib's; Xlib drops an event type nobody converts.
Bool WireToCompletion(Display* dpy, XEvent* event, xEvent* wire) {
  const auto* in = reinterpret_cast<const xShmCompletionEvent*>(wire);
  auto* out = reinterpret_cast<XShmCompletionEvent*>(event);
  // The top bit marks an event made by XSendEvent, the low seven hold the type: 0xC1 gives type
  // 0x41 with send_event True.
  out->type = in->type & 0x7F;
  // The wire carries only the low 16 bits of the request number; Xlib widens them to the full
  // serial.
  out->serial = _XSetLastRequestRead(dpy, reinterpret_cast<xGenericReply*>(wire));
  out->send_event = (in->type & 0x80) != 0;
  out->display = dpy;
  out->drawable = in->drawable;
  out->major_code = in->majorEvent;
  out->minor_code = in->minorEvent;
  out->shmseg = in->shmseg;
  out->offset = in->offset;
  return True;
}

}  // namespace

bool OpenShmExtension(Display* display, ShmExtension* shm) {
  int first_event = 0, first_error = 0;
  if (!XQueryExtension(display, "MIT-SHM", &shm->major_opcode, &first_event, &first_error))
    return false;
  shm->completion_type = first_event + ShmCompletion;
  XESetWireToEvent(display, shm->completion_type, WireToCompletion);
  return true;
}

// The requests as Xlib's own: room in the output buffer under the display's lock. GetReq's
// macros name the display dpy and take the request's name without its x and Req.
void ShmAttach(Display* dpy, const ShmExtension& shm, XShmSegmentInfo* segment) {
  LockDisplay(dpy);
  xShmAttachReq* req = nullptr;
  GetReq(ShmAttach, req);
  req->reqType = static_cast<CARD8>(shm.major_opcode);
  req->shmReqType = X_ShmAttach;
  // The client picks the id itself, so later requests can name the segment without waiting for a
  // reply.
  segment->shmseg = XAllocID(dpy);
  req->shmseg = static_cast<CARD32>(segment->shmseg);
  req->shmid = static_cast<CARD32>(segment->shmid);
  req->readOnly = segment->readOnly ? xTrue : xFalse;
  UnlockDisplay(dpy);
  // Comes after the unlock because in synchronous mode it makes a round trip that takes the lock
  // itself.
  SyncHandle();
}

void ShmDetach(Display* dpy, const ShmExtension& shm, const XShmSegmentInfo& segment) {
  LockDisplay(dpy);
  xShmDetachReq* req = nullptr;
  GetReq(ShmDetach, req);
  req->reqType = static_cast<CARD8>(shm.major_opcode);
  req->shmReqType = X_ShmDetach;
  req->shmseg = static_cast<CARD32>(segment.shmseg);
  UnlockDisplay(dpy);
  SyncHandle();
}

void ShmPutImage(Display* dpy, const ShmExtension& shm, Drawable drawable, GC gc,
                 const XImage& image, const XShmSegmentInfo& segment, int x, int y) {
  LockDisplay(dpy);
  FlushGC(dpy, gc);  // the GC's changes still held by Xlib go first
  xShmPutImageReq* req = nullptr;
  GetReq(ShmPutImage, req);
  req->reqType = static_cast<CARD8>(shm.major_opcode);
  req->shmReqType = X_ShmPutImage;
  req->drawable = static_cast<CARD32>(drawable);
  req->gc = static_cast<CARD32>(gc->gid);
  req->srcX = req->srcY = 0;
  req->totalWidth = req->srcWidth = static_cast<CARD16>(image.width);
  req->totalHeight = req->srcHeight = static_cast<CARD16>(image.height);
  req->dstX = static_cast<INT16>(x);
  req->dstY = static_cast<INT16>(y);
  req->depth = static_cast<CARD8>(image.depth);
  req->format = static_cast<CARD8>(image.format);
  // SharedPuts holds a put as pending until this event comes; without it WaitForOldest would sleep
  // forever.
  req->sendEvent = xTrue;
  req->shmseg = static_cast<CARD32>(segment.shmseg);
  // The server maps the segment at an address of its own, so the place travels as a distance: data
  // at shmaddr + 4096 sends 4096.
  req->offset = static_cast<CARD32>(image.data - segment.shmaddr);
  UnlockDisplay(dpy);
  SyncHandle();
}

}  // namespace hosts::x11
