// The release the board shows, when its programme's folder is a link that kovane-sync points
// at each new release (DEST/current -> releases/NAME): a thread of its own reads the link once
// a second, so that the main thread never waits on the file system for it. A new release asks
// for the programme to be read again at the next page end, with no one at the board.
#pragma once
#include <string>

namespace app::kovane::board {

// Starts watching folder (as the board was given it, not resolved) when it is a symbolic link;
// nothing otherwise.
void WatchRelease(const std::string& folder);

// The name the link points at ("20270103T080000.123456789Z"); empty when not watched.
std::string ReleaseShown();

// True once after the link was pointed elsewhere.
bool TakeReleaseChange();

}  // namespace app::kovane::board
