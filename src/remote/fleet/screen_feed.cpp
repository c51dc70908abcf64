// The thumbnail's pace.
#include "remote/fleet/screen_feed.h"

#include "formats/png_file.h"
#include "remote/fleet/thumbnail.h"

namespace remote::fleet {

ScreenFeed::Step ScreenFeed::Next(const remote::Snapshot& latest, Clock::time_point now) {
  if (resend_) {
    resend_ = false;
    if (!last_png_.empty()) return {false, last_png_};
  }
  if (latest.frame == 0 || latest.frame == shown_frame_) return {};
  if (any_ && now < next_allowed_) return {};
  // A picture of the frame seen, or one built since the ask: a screen that changes at every
  // turn (a page being typed out) would otherwise never have a current one.
  const bool current = latest.picture && latest.picture_frame == latest.frame;
  const bool answered = latest.picture && asked_frame_ > 0 && latest.picture_frame >= asked_frame_;
  if (!current && !answered) {
    if (asked_frame_ == 0) asked_frame_ = latest.frame;
    return {true, {}};
  }
  asked_frame_ = 0;
  shown_frame_ = latest.picture_frame;
  remote::Picture thumb = Thumbnail(*latest.picture);
  // Frames that differ in no block of the thumbnail (a cursor's blink) are no news.
  if (any_ && thumb.indices == last_indices_ && thumb.rgb == last_rgb_) return {};
  std::vector<uint8_t> png;
  if (!formats::EncodeIndexedPng(thumb.width, thumb.height, thumb.indices.data(), thumb.rgb.data(),
                                 &png))
    return {};
  any_ = true;
  next_allowed_ = now + kInterval;
  last_indices_ = std::move(thumb.indices);
  last_rgb_ = thumb.rgb;
  last_png_ = png;
  return {false, std::move(png)};
}

}  // namespace remote::fleet
