// The window's picture geometry: rotation direction and inverse, integer scale fitting,
// centring and clipping to a surface smaller than the picture.
#include "hosts/picture/view.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts::picture {
namespace {

TEST(WindowView, QuarterTurnsGoClockwiseAsImageToolsCountThem) {
  // The picture's top-left pixel after each turn, as `convert -rotate N` places it.
  struct Case {
    int degrees;
    Point top_left_lands_at;
  } cases[] = {{0, {0, 0}}, {90, {479, 0}}, {180, {639, 479}}, {270, {0, 639}}};
  for (const Case& c : cases) {
    Point p = Turn(c.degrees, {0, 0});
    EXPECT_EQ(p.x, c.top_left_lands_at.x) << c.degrees;
    EXPECT_EQ(p.y, c.top_left_lands_at.y) << c.degrees;
  }
}

TEST(WindowView, UnturnFindsThePixelShownAtEveryTurnedPoint) {
  for (int degrees : {0, 90, 180, 270}) {
    Size turned = TurnedSize(degrees);
    for (Point p : {Point{0, 0}, Point{639, 0}, Point{0, 479}, Point{639, 479}, Point{123, 45}}) {
      Point t = Turn(degrees, p);
      ASSERT_GE(t.x, 0);
      ASSERT_LT(t.x, turned.w);
      ASSERT_GE(t.y, 0);
      ASSERT_LT(t.y, turned.h);
      Point back = Unturn(degrees, t);
      EXPECT_EQ(back.x, p.x) << degrees;
      EXPECT_EQ(back.y, p.y) << degrees;
    }
  }
}

TEST(WindowView, TurnedRectangleSpansTheTurnedCorners) {
  Rect r{10, 20, 30, 40};
  Rect t = TurnRect(90, r);
  EXPECT_EQ(t.x0, 479 - 40);
  EXPECT_EQ(t.x1, 479 - 20);
  EXPECT_EQ(t.y0, 10);
  EXPECT_EQ(t.y1, 30);
  EXPECT_TRUE(TurnRect(270, Rect{}).Empty());
}

TEST(WindowView, ScaleIsTheLargestWholeFactorThatFitsAndCapsARequest) {
  struct Case {
    int requested;
    Size area;
    int degrees;
    int scale;
  } cases[] = {
      {0, {1920, 1080}, 0, 2},   // 1080 / 480
      {0, {1920, 1080}, 90, 1},  // portrait: 1080 / 640
      {0, {2560, 1600}, 0, 3},
      {3, {1920, 1080}, 0, 2},  // a request larger than the screen is cut down
      {1, {2560, 1600}, 0, 1},  // a smaller one is kept
      {0, {600, 400}, 0, 1},    // never below 1, even when nothing fits
      {0, {0, 0}, 0, 1},        // display bounds unknown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitScale(c.requested, c.area, c.degrees), c.scale)
        << c.requested << " " << c.area.w << "x" << c.area.h << " @" << c.degrees;
  }
}

TEST(WindowView, FullscreenPictureIsCentredWithEqualMargins) {
  Placement p = Place(0, {1920, 1080}, 0);
  EXPECT_EQ(p.scale, 2);
  EXPECT_EQ(p.origin.x, (1920 - 1280) / 2);
  EXPECT_EQ(p.origin.y, (1080 - 960) / 2);
  Placement portrait = Place(0, {1080, 1920}, 90);
  EXPECT_EQ(portrait.scale, 2);
  EXPECT_EQ(portrait.origin.x, (1080 - 960) / 2);
  EXPECT_EQ(portrait.origin.y, (1920 - 1280) / 2);
}

TEST(WindowView, ClippingKeepsEveryBlockInsideASmallerSurface) {
  for (Size surface : {Size{600, 400}, Size{641, 481}, Size{1279, 959}}) {
    for (int requested : {1, 2}) {
      Placement p;  // as if the window manager shrank a window made at this scale
      p.scale = requested;
      p.origin = {(surface.w - 640 * requested) / 2, (surface.h - 480 * requested) / 2};
      Rect c = ClipToSurface(p, {0, 0, 639, 479}, surface);
      ASSERT_FALSE(c.Empty());
      EXPECT_GE(p.origin.x + c.x0 * p.scale, 0);
      EXPECT_GE(p.origin.y + c.y0 * p.scale, 0);
      EXPECT_LE(p.origin.x + (c.x1 + 1) * p.scale, surface.w);
      EXPECT_LE(p.origin.y + (c.y1 + 1) * p.scale, surface.h);
      // and no more is lost than the blocks that do not fit whole
      EXPECT_TRUE(c.x0 == 0 || p.origin.x + (c.x0 - 1) * p.scale < 0);
      EXPECT_TRUE(c.x1 == 639 || p.origin.x + (c.x1 + 2) * p.scale > surface.w);
      EXPECT_TRUE(c.y0 == 0 || p.origin.y + (c.y0 - 1) * p.scale < 0);
      EXPECT_TRUE(c.y1 == 479 || p.origin.y + (c.y1 + 2) * p.scale > surface.h);
    }
  }
}

// The margins are cleared and the picture drawn over the rest: together they must cover every
// pixel of the window once, or a stale pixel stays (or the picture flickers under a fill).
TEST(WindowView, MarginsAndPictureCoverTheWindowOnceEach) {
  struct Case {
    Placement place;
    Size window;
  } cases[] = {
      {Place(0, {1920, 1080}, 0), {1920, 1080}},   // bars on every side
      {Place(0, {1920, 1080}, 90), {1920, 1080}},  // portrait: wide sides
      {Place(1, {640, 480}, 0), {640, 480}},       // no margin at all
      {Place(2, {1280, 1024}, 0), {1280, 1024}},   // above and below only
      {{0, 2, {-1, -1}}, {1279, 959}},             // shrunk: partly cut blocks are margin
      {{0, 1, {-20, 40}}, {600, 560}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.w << "x" << c.window.h << " scale " << c.place.scale
                                    << " " << c.place.degrees << " degrees");
    std::vector<int> covered(static_cast<size_t>(c.window.w) * c.window.h, 0);
    auto cover = [&](const Rect& r) {
      ASSERT_GE(r.x0, 0);
      ASSERT_GE(r.y0, 0);
      ASSERT_LT(r.x1, c.window.w);
      ASSERT_LT(r.y1, c.window.h);
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) ++covered[static_cast<size_t>(y) * c.window.w + x];
    };
    Rect margins[4];
    const int n = Margins(c.place, c.window, margins);
    for (int i = 0; i < n; ++i) cover(margins[i]);
    cover(PictureArea(c.place, c.window));
    size_t wrong = 0;
    for (int k : covered) wrong += k != 1;
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace hosts::picture
