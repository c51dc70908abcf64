// Publishing a folder's draft: a new whole release, then the folder's link pointed at it with
// one rename, the previous releases kept for rollback.
#pragma once
#include <string>

#include "remote/fleet_console/content.h"

namespace remote::fleet_console {

struct Published {
  bool ok = false;
  std::string release;     // the release the boards now pull
  bool unchanged = false;  // the draft held what was published already: no new release
  std::string error;       // when !ok: what failed, for the log
  int error_number = 0;    // errno of the failure
  std::string note;        // when ok: what went amiss beside it, for the log
};

// The file at the top of each release that holds its name, so that the boards' kovane-sync
// names its copy alike and a board's status says the release the console published.
constexpr const char* kReleaseMark = ".release";

// How many releases of a folder are kept: the one in use and the ones before it.
constexpr int kReleasesKept = 3;

// Publishes the draft of a folder that ContentRoot::Check admitted. A failure leaves the folder
// as it was and no new release behind. Takes root.Changes().
Published Publish(const ContentRoot& root, const std::string& folder);

}  // namespace remote::fleet_console
