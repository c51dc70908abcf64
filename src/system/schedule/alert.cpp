// The alert file's looks.
#include "system/schedule/alert.h"

namespace sys {

// Compares the file's identity with the previous look's.
AlertWatch::Look AlertWatch::Poll() {
  const machine::FileIdentity now = machine::IdentityOf(path_);
  Look look;
  look.active = now.exists && now.size > 0;
  look.changed = !(now == seen_);
  // The next Look no longer reports this change; the count keeps it.
  if (look.changed) ++version_;
  seen_ = now;
  return look;
}

}  // namespace sys
