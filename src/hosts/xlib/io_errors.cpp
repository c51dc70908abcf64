#include "hosts/xlib/io_errors.h"

#include <X11/Xlib.h>

namespace platform::xlib {
namespace {

// If the handler returned, Xlib would exit() the process; we end at once instead, without
// exit handlers.
void (*display_lost)() = nullptr;
extern "C" int OnConnectionLost(Display*) {
  display_lost();
  return 0;  // not reached: display_lost never returns
}

}  // namespace

void TakeOverIoErrors(void (*lost)()) {
  display_lost = lost;
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace platform::xlib
