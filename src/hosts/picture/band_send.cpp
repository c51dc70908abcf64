// The picture to a window in bands of a small buffer.
#include "hosts/picture/band_send.h"

#include <algorithm>

namespace hosts::picture {
namespace {

// The band buffer's size in pixels (64 kB): a new page goes out as a few dozen requests, each
// copied through the socket by the server at once, and the program holds no window-sized copy
// of the picture. A band is at least one row of blocks, so a huge scale may need more.
constexpr int kBandPixels = 16 * 1024;

}  // namespace

void BandSender::Place(const Placement& place, Size window) {
  place_ = place;
  window_ = window;
  const int s = place.scale;
  const size_t row_of_blocks = static_cast<size_t>(TurnedSize(place.degrees).w) * s * s;
  const size_t need = std::max(static_cast<size_t>(kBandPixels), row_of_blocks);
  if (band_.size() < need) band_.assign(need, 0);
}

bool BandSender::Send(const machine::Machine& machine, const TextPicture& text,
                      const PixelColours& colours, Rect picture_rect) {
  const Rect t = ClipToSurface(place_, TurnRect(place_.degrees, picture_rect), window_);
  if (t.Empty()) return false;
  const int s = place_.scale;
  const int width = (t.x1 - t.x0 + 1) * s;
  const int rows = BandRows(t, s, static_cast<int>(band_.size()));
  for (int y0 = t.y0; y0 <= t.y1; y0 += rows) {
    const Rect band{t.x0, y0, t.x1, std::min(t.y1, y0 + rows - 1)};
    const Point at{place_.origin.x + t.x0 * s, place_.origin.y + y0 * s};
    DrawBlocks(machine, text, colours, place_, band,
               {band_.data(), width, at, TargetHolds::Scratch});
    sink_.PutPixels(band_.data(), width, (band.y1 - band.y0 + 1) * s, at);
  }
  return true;
}

void BandSender::ClearMargins(uint32_t pixel) {
  Rect margins[4];
  const int n = Margins(place_, window_, margins);
  sink_.Fill(margins, n, pixel);
}

}  // namespace hosts::picture
