// The alert file's looks.
#include "system/schedule/alert.h"

namespace schedule {

// Compares the file's identity with the last look's, bumps the version on a difference, then keeps
// the new identity.
AlertWatch::Look AlertWatch::Poll() {
  const platform::FileIdentity now = platform::IdentityOf(path_);
  Look look;
  look.active = now.exists && now.size > 0;
  look.changed = !(now == seen_);
  if (look.changed) ++version_;
  seen_ = now;
  return look;
}

}  // namespace schedule
