// The picture to a window in bands of a small buffer.
#include "hosts/picture/band_send.h"

#include <algorithm>

namespace hosts::picture {
namespace {

// The band buffer's size in pixels (64 kB): a new page goes out as a few dozen requests, each
// copied through the socket by the server at once, and the program holds no window-sized copy
// of the picture. A band is at least one row of blocks, so a huge scale may need more.
constexpr int kBandPixels = 16 * 1024;

// Unchanged rows between two runs of changed ones are sent with them up to this many: fewer
// rows cost less to send again than another put.
constexpr int kRowsBridged = 3;

}  // namespace

void BandSender::Place(const Placement& place, Size window) {
  place_ = place;
  window_ = window;
  const int s = place.scale;
  const size_t row_of_blocks = static_cast<size_t>(TurnedSize(place.degrees).w) * s * s;
  const size_t need = std::max(static_cast<size_t>(kBandPixels), row_of_blocks);
  if (static_cast<size_t>(band_pixels_) < need) {
    band_ = std::make_unique_for_overwrite<uint32_t[]>(need);
    band_pixels_ = static_cast<int>(need);
  }
}

bool BandSender::Send(const machine::Machine& machine, const TextPicture& text,
                      const PixelColours& colours, Rect picture_rect) {
  const Rect t = ClipToSurface(place_, TurnRect(place_.degrees, picture_rect), window_);
  if (t.Empty()) return false;
  const int s = place_.scale;
  const int width = (t.x1 - t.x0 + 1) * s;
  const int buffer_rows = BandRows(t, s, band_pixels_);
  // Bands drawn into the sink's own memory skip the buffer and the copy out of it.
  const int claimable = sink_.ClaimablePixels();
  const int claim_rows = claimable >= width * s ? BandRows(t, s, claimable) : 0;
  for (int y0 = t.y0; y0 <= t.y1;) {
    Rect band{t.x0, y0, t.x1, std::min(t.y1, y0 + claim_rows - 1)};
    uint32_t* to = claim_rows ? sink_.Claim(width, (band.y1 - band.y0 + 1) * s) : nullptr;
    if (!to) band.y1 = std::min(t.y1, y0 + buffer_rows - 1);
    const int height = (band.y1 - band.y0 + 1) * s;
    const Point at{place_.origin.x + t.x0 * s, place_.origin.y + y0 * s};
    DrawBlocks(machine, text, colours, place_, band,
               {to ? to : band_.get(), width, at, TargetHolds::Scratch});
    if (to) {
      sink_.PutClaimed(width, height, at);
    } else {
      sink_.PutPixels(band_.get(), width, height, at);
    }
    y0 = band.y1 + 1;
  }
  return true;
}

bool BandSender::SendRows(const machine::Machine& machine, const TextPicture& text,
                          const PixelColours& colours, Rect picture_rect, const bool* rows) {
  if (!rows) return Send(machine, text, colours, picture_rect);
  bool sent = false;
  for (int y = picture_rect.y0; y <= picture_rect.y1;) {
    if (!rows[y]) {
      ++y;
      continue;
    }
    int end = y;  // the run's last changed row
    for (int next = y + 1; next <= picture_rect.y1 && next - end <= kRowsBridged + 1; ++next)
      if (rows[next]) end = next;
    sent |= Send(machine, text, colours, {picture_rect.x0, y, picture_rect.x1, end});
    y = end + 1;
  }
  return sent;
}

void BandSender::ClearMargins(uint32_t pixel) {
  Rect margins[4];
  const int n = Margins(place_, window_, margins);
  sink_.Fill(margins, n, pixel);
}

}  // namespace hosts::picture
