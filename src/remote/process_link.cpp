// The process's one board link, in a file of its own: the remote module links the board link's
// code to serve the link it is handed, and must not carry a second one.
#include "remote/board_link.h"

namespace remote {

BoardLink& Link() {
  static BoardLink link;
  return link;
}

}  // namespace remote
