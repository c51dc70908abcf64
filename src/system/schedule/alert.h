// The alert file: while it exists and is not empty its pages take the screen. The board looks
// at it at page ends only, so a look is one stat and never a read.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "machine/dosfs/file_identity.h"

namespace sys {

class AlertWatch {
 public:
  explicit AlertWatch(std::string path) : path_(std::move(path)) {}

  struct Look {
    bool active = false;   // the file exists, is a regular file and holds at least one byte
    bool changed = false;  // it is another file or was rewritten since the last look
  };

  // Looks at the file now.
  Look Poll();

  // Counts the versions of the file seen so far: a reader that notes it when it opens the
  // alert knows at its next loop whether what it holds is stale.
  uint64_t version() const { return version_; }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  machine::FileIdentity seen_;
  uint64_t version_ = 0;
};

}  // namespace sys
