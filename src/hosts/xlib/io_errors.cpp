#include "hosts/xlib/io_errors.h"

#include <X11/Xlib.h>

#include <csignal>

namespace hosts::xlib {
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
  // A request written to a connection the server has already closed must come back as the
  // write's error, which Xlib hands to the handler above; left to SIGPIPE, it would kill the
  // process (status 141) before the loss is seen. Nothing else here wants SIGPIPE: the web
  // console's library sends without it, and the files are written, not piped.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace hosts::xlib
