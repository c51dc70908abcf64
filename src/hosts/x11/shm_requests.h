// The shared-memory extension's few requests the window uses (MIT-SHM: attach, put, detach)
// and its completion event, made on Xlib's own connection as Xlib makes its core requests.
// libXext would do the same, at the cost of one more library mapped in every window.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace hosts::x11 {

struct ShmExtension {
  int major_opcode = 0;
  int completion_type = 0;  // the event type of a completed put
};

// False when the server lacks the extension. Otherwise its completion events are taken into
// Xlib's queue from now on, as XShmCompletionEvent.
bool OpenShmExtension(Display* display, ShmExtension* shm);

// Gives segment->shmseg an id of the connection and asks the server to attach the segment; its
// refusal comes as an error, after a round trip.
void ShmAttach(Display* display, const ShmExtension& shm, XShmSegmentInfo* segment);
void ShmDetach(Display* display, const ShmExtension& shm, const XShmSegmentInfo& segment);
// The whole of `image` (its data inside the segment) at `x`, `y` of `drawable`, with a
// completion event once the server has read it.
void ShmPutImage(Display* display, const ShmExtension& shm, Drawable drawable, GC gc,
                 const XImage& image, const XShmSegmentInfo& segment, int x, int y);

}  // namespace hosts::x11
