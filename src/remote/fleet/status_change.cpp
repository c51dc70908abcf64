// The change key of a status.
#include "remote/fleet/status_change.h"

namespace remote::fleet {

remote::BoardStatus StatusChangeKey(const remote::BoardStatus& status) {
  remote::BoardStatus key = status;
  key.countdown.reset();
  return key;
}

}  // namespace remote::fleet
