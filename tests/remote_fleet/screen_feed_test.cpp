// The thumbnail's pace, on a clock of the test's own: a picture is asked for when the screen
// changed, a thumbnail goes out at most once every five seconds and only when the screen
// changed, and a new session sends the last one again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "remote/fleet/screen_feed.h"

namespace {

using remote::fleet::ScreenFeed;
using namespace std::chrono_literals;

const ScreenFeed::Clock::time_point t0 = ScreenFeed::Clock::time_point{} + 1000h;

// A snapshot of `frame` whose picture shows `picture_frame` with every pixel `colour`
// (picture_frame 0: no picture at all).
remote::Snapshot At(uint64_t frame, uint64_t picture_frame, uint8_t colour = 1) {
  remote::Snapshot s;
  s.frame = frame;
  s.picture_frame = picture_frame;
  if (picture_frame > 0) {
    auto p = std::make_shared<remote::Picture>();
    p->width = 640;
    p->height = 480;
    p->indices.assign(640 * 480, colour);
    s.picture = p;
  }
  return s;
}

TEST(ScreenFeedTest, ChangesBringAThumbnailAtMostEveryFiveSeconds) {
  struct Step {
    std::chrono::milliseconds at;
    remote::Snapshot snapshot;
    bool ask, publish;
    const char* what;
  };
  const Step steps[] = {
      {0ms, At(0, 0), false, false, "nothing presented yet"},
      {0ms, At(1, 0), true, false, "a change without a picture: ask the board"},
      {100ms, At(1, 1, 2), false, true, "the picture came: the first thumbnail"},
      {200ms, At(1, 1, 2), false, false, "the same frame again"},
      {1s, At(2, 0), false, false, "a change within five seconds: no ask yet"},
      {4999ms, At(3, 0), false, false, "still within five seconds"},
      {5100ms, At(3, 0), true, false, "five seconds passed: ask"},
      {5200ms, At(4, 3, 3), false, true,
       "a picture built since the ask, though the screen moved on"},
      {11s, At(4, 3, 3), true, false, "the screen moved on after that picture: ask again"},
      {11100ms, At(4, 4, 3), false, false, "its picture looks the same: no news"},
      {20s, At(4, 4, 3), false, false,
       "a screen that does not change publishes nothing, however long"},
      {21s, At(5, 5, 3), false, false,
       "a new frame that looks the same (in every block) is no news"},
      {22s, At(6, 6, 4), false, true, "a new look after five seconds"},
  };
  ScreenFeed feed;
  for (const Step& step : steps) {
    const ScreenFeed::Step got = feed.Next(step.snapshot, t0 + step.at);
    EXPECT_EQ(got.ask_picture, step.ask) << step.what;
    EXPECT_EQ(!got.png.empty(), step.publish) << step.what;
  }
}

TEST(ScreenFeedTest, AThumbnailIsAPngAndANewSessionSendsTheLastAgainAtOnce) {
  ScreenFeed feed;
  const ScreenFeed::Step first = feed.Next(At(1, 1, 9), t0);
  ASSERT_GE(first.png.size(), 8u);
  EXPECT_EQ(first.png[1], 'P');
  EXPECT_TRUE(feed.Next(At(1, 1, 9), t0 + 1s).png.empty());
  feed.Resend();
  EXPECT_EQ(feed.Next(At(1, 1, 9), t0 + 1s).png, first.png) << "within five seconds, unchanged";
  EXPECT_TRUE(feed.Next(At(1, 1, 9), t0 + 2s).png.empty()) << "sent again twice";
}

TEST(ScreenFeedTest, AResendBeforeAnyThumbnailSendsNothing) {
  ScreenFeed feed;
  feed.Resend();
  const ScreenFeed::Step got = feed.Next(At(1, 0), t0);
  EXPECT_TRUE(got.png.empty());
  EXPECT_TRUE(got.ask_picture);
}

}  // namespace
