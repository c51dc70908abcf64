// The surface's two ways of drawing each primitive, straight into the buffer when wholly inside
// the clip and pixel by pixel across its edge, must give the same picture; the change record
// (dirty box, serial) must cover what either writes; kept arc shapes must survive refills.
#include <functional>
#include <string>
#include <vector>

#include "../graphics/surface.h"

namespace graphics_test {
namespace {

// One drawing call with its style, at (x, y) relative to the viewport.
struct Primitive {
  std::string name;
  std::function<void(int x, int y)> draw;
};

void Style(int thickness, int style = bgi::SOLID_LINE, unsigned pattern = 0) {
  bgi::setcolor(14);
  bgi::setlinestyle(style, pattern, thickness);
}

std::vector<Primitive> Primitives() {
  std::vector<Primitive> all;
  for (int thickness : {bgi::NORM_WIDTH, bgi::THICK_WIDTH}) {
    const std::string w = thickness == bgi::THICK_WIDTH ? " thick" : " thin";
    for (auto [dx, dy] :
         {std::pair{6, 2}, {2, 6}, {-5, 3}, {3, -5}, {7, 0}, {0, 7}, {4, 4}, {0, 0}}) {
      all.push_back(
          {"line " + std::to_string(dx) + "," + std::to_string(dy) + w, [=](int x, int y) {
             Style(thickness);
             bgi::line(x, y, x + dx, y + dy);
           }});
    }
    all.push_back({"dotted line" + w, [=](int x, int y) {
                     Style(thickness, bgi::DOTTED_LINE);
                     bgi::line(x - 9, y + 1, x + 9, y - 2);
                   }});
    for (auto [a, b] : {std::pair{190, 350}, {270, 180}, {0, 180}, {180, 0}, {0, 360}}) {
      for (int r : {1, 2, 5, 16}) {
        all.push_back(
            {"arc " + std::to_string(a) + "-" + std::to_string(b) + " r" + std::to_string(r) + w,
             [=](int x, int y) {
               Style(thickness);
               bgi::arc(x, y, a, b, r);
             }});
      }
    }
  }
  for (int size : {1, 2, 3}) {
    all.push_back({"text size " + std::to_string(size), [=](int x, int y) {
                     bgi::setcolor(11);
                     bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, size);
                     bgi::outtextxy(x - 4 * size, y - 4 * size, "W\x80g@");
                   }});
  }
  return all;
}

// Offsets of a primitive's anchor from a viewport corner: across the edges and the corner.
constexpr std::pair<int, int> kStraddles[] = {{0, 0}, {-2, 5}, {5, -2}, {1, 1}, {-6, -6}, {3, 9}};

class DrawPaths : public Surface {
 protected:
  // Draws p at (x, y) in the test viewport, clipping or not, on a clean screen.
  PixelSet Draw(const Primitive& p, int x, int y, int clip) {
    Clear();
    bgi::setviewport(kLeft, kTop, kRight, kBottom, clip);
    p.draw(x, y);
    return SetPixels();
  }
  static constexpr int kLeft = 100, kTop = 80, kRight = 300, kBottom = 240;
};

TEST_F(DrawPaths, ClippedPictureIsTheUnclippedPictureCutToTheViewport) {
  for (const Primitive& p : Primitives()) {
    for (auto [ox, oy] : kStraddles) {
      // Against the top-left corner and against the bottom-right one.
      for (auto [x, y] : {std::pair{ox, oy}, {kRight - kLeft - ox, kBottom - kTop - oy}}) {
        PixelSet expected;
        for (auto [px, py] : Draw(p, x, y, 0))
          if (px >= kLeft && px <= kRight && py >= kTop && py <= kBottom) expected.insert({px, py});
        EXPECT_EQ(Draw(p, x, y, 1), expected) << p.name << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(DrawPaths, ChangeRecordCoversEveryChangedPixelAndMovesOnlyWithAChange) {
  std::vector<Primitive> all = Primitives();
  all.push_back({"blank", [](int x, int y) { bgi::outtextxy(x, y, " "); }});
  all.push_back({"empty pattern", [](int x, int y) {
                   Style(bgi::THICK_WIDTH, bgi::USERBIT_LINE, 0);
                   bgi::line(x, y, x + 5, y + 1);
                 }});
  auto& fb = machine::machine.fb;
  for (const Primitive& p : all) {
    for (auto [ox, oy] : kStraddles) {
      for (int clip : {0, 1}) {
        Clear();
        bgi::setviewport(kLeft, kTop, kRight, kBottom, clip);
        const PixelSet before = SetPixels();
        fb.dirty = {};
        const uint32_t serial = fb.serial;
        p.draw(ox, oy);
        const PixelSet after = SetPixels();
        const std::string where = p.name + " at " + std::to_string(ox) + "," + std::to_string(oy);
        if (after == before) {
          EXPECT_EQ(fb.serial, serial) << where;
          EXPECT_TRUE(fb.dirty.Empty()) << where;
          continue;
        }
        EXPECT_NE(fb.serial, serial) << where;
        for (auto [x, y] : after) {
          EXPECT_TRUE(x >= fb.dirty.x0 && x <= fb.dirty.x1 && y >= fb.dirty.y0 && y <= fb.dirty.y1)
              << where << ": " << x << "," << y << " outside the dirty box";
        }
      }
    }
  }
}

TEST_F(DrawPaths, ArcCentredOffTheScreenIsTheSameArcMoved) {
  auto arc_at = [this](int cx, int cy) {
    Clear();
    Style(bgi::THICK_WIDTH);
    bgi::arc(cx, cy, 20, 70, 16);  // every pixel right of the centre and above it
    return SetPixels();
  };
  const PixelSet reference = arc_at(320, 240);
  const Box box = BoundsOf(reference);
  ASSERT_GT(box.x0, 320);
  ASSERT_LT(box.y1, 240);
  // Centres left of the screen and below it that put the arc's box against the screen's edge.
  const int cx = 320 - box.x0, cy = 479 + 240 - box.y1;
  ASSERT_LT(cx, 0);
  ASSERT_GT(cy, 479);
  PixelSet moved;
  for (auto [x, y] : reference) moved.insert({x - 320 + cx, y - 240 + cy});
  EXPECT_EQ(arc_at(cx, cy), moved);
}

TEST_F(DrawPaths, ArcDrawnAfterManyOthersIsTheSame) {
  auto breve = [this] {
    Clear();
    Style(bgi::THICK_WIDTH);
    bgi::arc(320, 240, 190, 350, 8);
    return SetPixels();
  };
  const PixelSet first = breve();
  ASSERT_FALSE(first.empty());
  // More distinct shapes than are ever kept at once, so the breve's is dropped and remade.
  for (int r = 1; r <= 30; ++r)
    for (int a = 0; a < 360; a += 20) bgi::arc(320, 240, a, a + 45, r);
  EXPECT_EQ(breve(), first);
}

}  // namespace
}  // namespace graphics_test
