// The picture to an X11 window in bands of a small buffer.
#include "hosts/sdl/band_send.h"

#include <algorithm>

namespace platform::sdlview {
namespace {

// The band buffer's size in pixels (64 kB): a new page goes out as a few dozen requests, each
// copied through the socket by the server at once, and the program holds no window-sized copy
// of the picture. A band is at least one row of blocks, so a huge scale may need more.
constexpr int kBandPixels = 16 * 1024;

}  // namespace

void BandSender::Place(const view::Placement& place, view::Size window) {
  place_ = place;
  window_ = window;
  const int s = place.scale;
  const size_t row_of_blocks = static_cast<size_t>(view::TurnedSize(place.degrees).w) * s * s;
  const size_t need = std::max(static_cast<size_t>(kBandPixels), row_of_blocks);
  if (band_.size() < need) band_.assign(need, 0);
}

bool BandSender::Send(const Machine& machine, const view::TextPicture& text,
                      const view::PixelColours& colours, view::Rect picture_rect) {
  const view::Rect t =
      view::ClipToSurface(place_, view::TurnRect(place_.degrees, picture_rect), window_);
  if (t.Empty()) return false;
  const int s = place_.scale;
  const int width = (t.x1 - t.x0 + 1) * s;
  const int rows = view::BandRows(t, s, static_cast<int>(band_.size()));
  for (int y0 = t.y0; y0 <= t.y1; y0 += rows) {
    const view::Rect band{t.x0, y0, t.x1, std::min(t.y1, y0 + rows - 1)};
    const SDL_Point at{place_.origin.x + t.x0 * s, place_.origin.y + y0 * s};
    view::DrawBlocks(machine, text, colours, place_, band,
                     {band_.data(), width, {at.x, at.y}, view::TargetHolds::Scratch});
    blit_.PutPixels(band_.data(), width, (band.y1 - band.y0 + 1) * s, at);
  }
  return true;
}

void BandSender::ClearMargins(uint32_t pixel) {
  view::Rect margins[4];
  const int n = view::Margins(place_, window_, margins);
  SDL_Rect rects[4];
  for (int i = 0; i < n; ++i) {
    const view::Rect& m = margins[i];
    rects[i] = {m.x0, m.y0, m.x1 - m.x0 + 1, m.y1 - m.y0 + 1};
  }
  blit_.Fill(rects, n, pixel);
}

}  // namespace platform::sdlview
