// The small picture of a board's screen that the fleet sees beside its status: 160x120 in the
// board's own 16 colours, a few kB as a PNG, so that a thousand of them stay cheap to carry.
#pragma once
#include "remote/board_link.h"

namespace remote::fleet {

inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;

// Each pixel of the thumbnail stands for a block of the screen: 4x4 of a 640x480 page, 4 wide
// and 3 or 4 tall of the 640x400 text screen. A block takes the colour it holds most of among
// those that are not the screen's background (its commonest colour), and the background only
// where it holds nothing else. A letter's stroke one pixel wide thus keeps its block: the text
// stays visible, in blocky bold lines, where the majority of each block would have wiped it
// out. The palette is the screen's.
remote::Picture Thumbnail(const remote::Picture& screen);

}  // namespace remote::fleet
