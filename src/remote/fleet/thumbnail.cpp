// The thumbnail's scaling.
#include "remote/fleet/thumbnail.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace remote::fleet {
namespace {

uint8_t Background(const remote::Picture& screen) {
  std::array<size_t, 16> counts{};
  for (const uint8_t index : screen.indices) ++counts[index & 15];
  // max_element gives the first of equals, so a tie goes to the lowest colour index.
  return static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The colour of the block [x0, x1) x [y0, y1).
uint8_t BlockColour(const remote::Picture& screen, int x0, int x1, int y0, int y1,
                    uint8_t background) {
  std::array<int, 16> counts{};
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &screen.indices[static_cast<size_t>(y) * screen.width];
    for (int x = x0; x < x1; ++x) ++counts[row[x] & 15];
  }
  // With the background out of the count, a 4x4 block of 13 background pixels and 3 of colour 7
  // comes out as 7.
  counts[background] = 0;
  const auto best = std::max_element(counts.begin(), counts.end());
  return *best > 0 ? static_cast<uint8_t>(best - counts.begin()) : background;
}

}  // namespace

remote::Picture Thumbnail(const remote::Picture& screen) {
  remote::Picture thumb;
  thumb.width = kThumbnailWidth;
  thumb.height = kThumbnailHeight;
  thumb.rgb = screen.rgb;
  thumb.indices.assign(static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight, 0);
  // A picture without size or with too few pixels gives a thumbnail of full size, all index 0, and
  // BlockColour never reads past the end.
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.indices.size() < static_cast<size_t>(screen.width) * screen.height)
    return thumb;
  const uint8_t background = Background(screen);
  for (int ty = 0; ty < kThumbnailHeight; ++ty) {
    const int y0 = ty * screen.height / kThumbnailHeight;
    // Each block ends where the next begins: 400 rows give 0-3, 3-6, 6-10, so no row is skipped.
    // The max matters for a screen under 120 rows, where a block would otherwise be empty.
    const int y1 = std::max(y0 + 1, (ty + 1) * screen.height / kThumbnailHeight);
    for (int tx = 0; tx < kThumbnailWidth; ++tx) {
      const int x0 = tx * screen.width / kThumbnailWidth;
      const int x1 = std::max(x0 + 1, (tx + 1) * screen.width / kThumbnailWidth);
      thumb.indices[static_cast<size_t>(ty) * kThumbnailWidth + tx] = BlockColour(
          screen, x0, std::min(x1, screen.width), y0, std::min(y1, screen.height), background);
    }
  }
  return thumb;
}

}  // namespace remote::fleet
