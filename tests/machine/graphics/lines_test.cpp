// Lines and arcs: exact pixels for small cases, raster properties for the rest, and arguments
// far outside the screen.
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "machine/graphics/arc_directions.h"
#include "surface.h"

namespace graphics_test {
namespace {

// Draws lines and arcs through the bgi calls and reads back the set of pixels that are not colour
// 0. LinePixels and ArcPixels first reset the viewport to the whole screen and clear it, so the
// set they return holds one shape; line style and thickness are left alone and carry over from the
// calling test. Small cases are compared with pixels written out by hand, larger ones with
// properties worked out from the geometry. Tests that need another viewport, an untouched current
// position or a second arc centre call bgi directly and clear the screen themselves.
PixelSet LinePixels(int x1, int y1, int x2, int y2) {
  bgi::setviewport(0, 0, 639, 479, 1);
  bgi::clearviewport();
  bgi::line(x1, y1, x2, y2);
  return SetPixels();
}

TEST_F(Surface, ThinLineTakesTheNearestRowAtEveryColumnInBothDirections) {
  // The slope is 2/5, so the ideal rows are 50, 50.4, 50.8, 51.2, 51.6 and 52, which round to the
  // rows listed. No column falls halfway between two rows, so both directions must agree.
  const PixelSet expected = {{100, 50}, {101, 50}, {102, 51}, {103, 51}, {104, 52}, {105, 52}};
  EXPECT_EQ(LinePixels(100, 50, 105, 52), expected);
  EXPECT_EQ(LinePixels(105, 52, 100, 50), expected);
}

TEST_F(Surface, LineDoesNotMoveTheCurrentPosition) {
  machine::machine.gfx.cp_x = 7;
  machine::machine.gfx.cp_y = 9;
  // Called directly, because LinePixels clears the viewport first and that alone puts the current
  // position back to 0.
  bgi::line(0, 0, 50, 60);
  EXPECT_EQ(machine::machine.gfx.cp_x, 7);
  EXPECT_EQ(machine::machine.gfx.cp_y, 9);
}

// Every octant, the axes and the diagonals, thin and thick.
struct LineCase {
  // Offsets from a start point that each test chooses.
  int dx, dy;
};
// No entry may be (0, 0): the octant test divides by the longer of the two offsets.
const LineCase kLineCases[] = {{20, 7},  {7, 20},   {-7, 20},   {-20, 7},  {-20, -7}, {-7, -20},
                               {7, -20}, {20, -7},  {15, 0},    {0, 15},   {-15, 0},  {0, -15},
                               {12, 12}, {-12, 12}, {-12, -12}, {12, -12}, {1, 0},    {1, 1}};

TEST_F(Surface, LinesInEveryOctantCoverBothEndsWithOnePixelPerMajorStep) {
  // Far enough from the edges that offsets of up to 20 stay on the screen, so clipping cannot
  // remove a pixel.
  const int x1 = 200, y1 = 200;
  for (const LineCase& c : kLineCases) {
    const int x2 = x1 + c.dx, y2 = y1 + c.dy;
    const PixelSet s = LinePixels(x1, y1, x2, y2);
    const int steps = std::max(std::abs(c.dx), std::abs(c.dy));
    // A tie counts as shallow, so on the diagonals x is the major axis. The divisor chosen below
    // is then never 0.
    const bool shallow = std::abs(c.dx) >= std::abs(c.dy);
    SCOPED_TRACE(testing::Message() << "to (" << c.dx << "," << c.dy << ")");
    EXPECT_EQ(s.size(), static_cast<size_t>(steps + 1));
    EXPECT_TRUE(s.count({x1, y1}));
    EXPECT_TRUE(s.count({x2, y2}));
    // Collects the distinct major coordinates. As there are as many of them as pixels, steps + 1,
    // the line has neither a gap nor two pixels at one step.
    std::set<int> majors;
    for (auto [x, y] : s) {
      majors.insert(shallow ? x : y);
      // Within half a pixel of the ideal line along the minor axis.
      const double t = shallow ? double(x - x1) / c.dx : double(y - y1) / c.dy;
      // For (20, 7) at x = 203, t is 0.15 and the ideal y is 201.05, so only row 201 passes.
      const double minor_err = shallow ? y - (y1 + t * c.dy) : x - (x1 + t * c.dx);
      // The small slack absorbs rounding in exact ties: (20, 7) is at y = 203.5 in column 210, and
      // either row 203 or 204 is accepted.
      EXPECT_LE(std::abs(minor_err), 0.5 + 1e-9) << x << "," << y;
    }
    EXPECT_EQ(majors.size(), static_cast<size_t>(steps + 1));
  }
}

TEST_F(Surface, ThickLinesStampThreePixelsAcrossTheMajorAxis) {
  for (const LineCase& c : kLineCases) {
    const int x1 = 300, y1 = 300, x2 = x1 + c.dx, y2 = y1 + c.dy;
    // Needed on every pass, since the previous case left the thickness at THICK_WIDTH.
    bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
    const PixelSet thin = LinePixels(x1, y1, x2, y2);
    bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
    const PixelSet thick = LinePixels(x1, y1, x2, y2);
    const bool shallow = std::abs(c.dx) >= std::abs(c.dy);
    SCOPED_TRACE(testing::Message() << "to (" << c.dx << "," << c.dy << ")");
    // Built from the thin line by adding both neighbours across the major axis. The thin pixel
    // (303, 301) of the case (20, 7) gives rows 300, 301 and 302 in column 303; the set merges
    // pixels stamped twice.
    PixelSet expected;
    for (auto [x, y] : thin)
      for (int k = -1; k <= 1; ++k) expected.insert(shallow ? Pixel{x, y + k} : Pixel{x + k, y});
    EXPECT_EQ(thick, expected);
  }
}

TEST_F(Surface, ThickHorizontalLineIsThreeFullRowsAndThickVerticalThreeFullColumns) {
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  Box b = BoundsOf(LinePixels(10, 100, 30, 100));
  // Reads the line still on the screen from the call above. Columns 10 to 30 are 21, so the
  // thickness must not lengthen the line at its ends.
  EXPECT_EQ(SetPixels().size(), 3u * 21u);
  EXPECT_EQ(b.y0, 99);
  EXPECT_EQ(b.y1, 101);
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.x1, 30);
  b = BoundsOf(LinePixels(50, 10, 50, 30));
  EXPECT_EQ(SetPixels().size(), 3u * 21u);
  EXPECT_EQ(b.x0, 49);
  EXPECT_EQ(b.x1, 51);
  EXPECT_EQ(b.y0, 10);
  EXPECT_EQ(b.y1, 30);
}

TEST_F(Surface, ZeroLengthLineIsOnePixelThinAndAVerticalStrokeOfThreeThick) {
  EXPECT_EQ(LinePixels(40, 40, 40, 40), (PixelSet{{40, 40}}));
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  // With both offsets 0 the tie again counts as shallow, so the three pixels are stacked
  // vertically.
  EXPECT_EQ(LinePixels(40, 40, 40, 40), (PixelSet{{40, 39}, {40, 40}, {40, 41}}));
}

TEST_F(Surface, PatternedLinesSetTheStepsWhosePatternBitIsOnFirstBitFirst) {
  struct Case {
    int style;
    unsigned pattern;
    const char* steps;
  };
  // The dotted style uses its own pattern although 0 is passed. Its string differs from its
  // reverse, so it fixes the order of the bits; 0x8001 reads the same from both ends.
  const Case cases[] = {{bgi::DOTTED_LINE, 0, "1100110011001100"},
                        {bgi::USERBIT_LINE, 0x8001, "1000000000000001"},
                        {bgi::SOLID_LINE, 0x0F0F, "1111111111111111"}};  // solid ignores it
  for (const Case& c : cases) {
    bgi::setlinestyle(c.style, c.pattern, bgi::NORM_WIDTH);
    // Columns 10 to 25 are 16 steps, one for each bit of the pattern.
    const PixelSet s = LinePixels(10, 10, 25, 10);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(s.count({10 + i, 10}), c.steps[i] == '1' ? 1u : 0u) << c.style << " step " << i;
  }
}

TEST_F(Surface, LinesAreOffsetByTheViewportAndClippedOnlyWhenItClips) {
  bgi::setviewport(0, 36, 639, 479, 0);
  bgi::line(0, 0, 10, 0);
  EXPECT_EQ(BoundsOf(SetPixels()).y0, 36);
  // Clears from row 36 down only; the rows above need the full viewport set next.
  bgi::clearviewport();
  bgi::setviewport(0, 0, 639, 479, 1);
  bgi::clearviewport();
  bgi::setviewport(0, 36, 639, 479, 0);
  bgi::line(5, -10, 5, -5);  // above the viewport, on the screen
  // The viewport's top is added to each row: -10 + 36 = 26 up to -5 + 36 = 31.
  EXPECT_EQ(SetPixels(), (PixelSet{{5, 26}, {5, 27}, {5, 28}, {5, 29}, {5, 30}, {5, 31}}));
  Clear();
  bgi::setviewport(0, 36, 639, 479, 1);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  // On the screen this runs from row 26 to row 38. Clipping removes rows 26 to 35, and the
  // thickness widens a vertical line without adding rows.
  bgi::line(5, -10, 5, 2);
  const Box b = BoundsOf(SetPixels());
  EXPECT_EQ(b.y0, 36);
  EXPECT_EQ(b.y1, 38);
}

// Lines from far outside the screen: the visible part is the part of the true line; the walk
// is clamped to the screen, so lines billions of steps long end at once.
TEST_F(Surface, LinesFromTheExtremesOfTheCoordinatesDrawOnlyTheirVisiblePart) {
  // Copied before any drawing, to be compared at the end.
  const machine::Palette pal = machine::machine.fb.palette;
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  LinePixels(-32768, -32768, 32767, 32767);
  EXPECT_EQ(machine::machine.fb.Get(100, 100), 15);
  EXPECT_EQ(machine::machine.fb.Get(479, 479), 15);
  const PixelSet diagonal = SetPixels();
  // Both lines follow x = y and are stamped vertically, so the part left of column 0 adds nothing
  // to the screen and the sets must be equal.
  EXPECT_EQ(diagonal, LinePixels(0, 0, 32767, 32767));
  // The distance between these ends is 2^32 - 1, more than an int can hold.
  LinePixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_FALSE(SetPixels().empty());
  LinePixels(INT_MIN, 240, INT_MAX, 240);
  EXPECT_EQ(SetPixels().size(), 3u * 640u);
  // Along this line x + y stays -1, so it passes just outside the top left corner. It has no pixel
  // check of its own; the palette and dirty checks at the end cover it.
  LinePixels(INT_MAX, INT_MIN, INT_MIN, INT_MAX);
  // One thick point at the limit, where a neighbour at y + 1 would no longer fit in an int.
  LinePixels(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  EXPECT_TRUE(SetPixels().empty());
  bgi::setviewport(600, 400, 639, 479, 0);
  // Adding the viewport's 600 and 400 to INT_MAX also goes past the range of int.
  bgi::line(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  const auto& fb = machine::machine.fb;
  EXPECT_EQ(0, std::memcmp(&pal, &fb.palette, sizeof pal));  // the record after the pixels
  EXPECT_GE(fb.dirty.x0, 0);
  EXPECT_LE(fb.dirty.x1, 639);
  EXPECT_LE(fb.dirty.y1, 479);
}

// ---------------------------------------------------------------- arcs

struct ArcCase {
  // Degrees, counter-clockwise from the right-hand side. An end below the start means the arc runs
  // on through 0.
  int start, end;
};
// The arcs the marks draw: the breve, the tilde's two halves, the hook.
const ArcCase kArcCases[] = {{190, 350}, {0, 180}, {180, 0}, {270, 180}};
constexpr int kCx = 320, kCy = 240;

PixelSet ArcPixels(int start, int end, int r) {
  bgi::setviewport(0, 0, 639, 479, 1);
  bgi::clearviewport();
  bgi::arc(kCx, kCy, start, end, r);
  return SetPixels();
}

// (dx, dy) from the centre, screen orientation (dy down).
bool InHalfPlanes(const ArcCase& c, int dx, int dy) {
  if (c.start == 190) return dy >= 0;  // the breve is the lower part
  if (c.start == 0) return dy <= 0;    // upper half
  if (c.start == 180) return dy >= 0;  // lower half, through 270
  return !(dx < 0 && dy > 0);          // three quarters: the lower-left stays open
}

// Mirror that maps the arc onto itself.
Pixel Mirror(const ArcCase& c, Pixel p) {
  const int dx = p.first - kCx, dy = p.second - kCy;
  // Swaps the two ends of the hook: the bottom point (0, r) goes to (-r, 0), the leftmost one.
  if (c.start == 270) return {kCx - dy, kCy - dx};  // about the 45-degree diagonal
  return {kCx - dx, kCy + dy};                      // about the vertical axis
}

TEST_F(Surface, ArcsAreSymmetricCircularInTheirHalfPlanesAndReachTheirEnds) {
  for (int thickness : {bgi::NORM_WIDTH, bgi::THICK_WIDTH}) {
    bgi::setlinestyle(bgi::SOLID_LINE, 0, thickness);
    for (const ArcCase& c : kArcCases) {
      for (int r = 1; r <= 16; ++r) {
        SCOPED_TRACE(testing::Message() << "arc " << c.start << "-" << c.end << " r " << r
                                        << " thickness " << thickness);
        const PixelSet s = ArcPixels(c.start, c.end, r);
        // The loop over the pixels would pass without checking anything on an empty set.
        ASSERT_FALSE(s.empty());
        // Half a pixel for rounding plus a little slack; a thick arc may lie one pixel further in
        // or out.
        const double tolerance = thickness == bgi::THICK_WIDTH ? 1.6 : 0.6;
        for (const Pixel& p : s) {
          const int dx = p.first - kCx, dy = p.second - kCy;
          EXPECT_LE(std::abs(std::hypot(dx, dy) - r), tolerance) << dx << "," << dy;
          EXPECT_TRUE(InHalfPlanes(c, dx, dy)) << dx << "," << dy;
          EXPECT_TRUE(s.count(Mirror(c, p))) << dx << "," << dy;
        }
        for (int angle : {c.start, c.end}) {
          // The sine is subtracted because y grows downwards: at 270 degrees and radius 10 the end
          // is at row 240 + 10 = 250.
          const double ex = kCx + r * std::cos(angle * M_PI / 180),
                       ey = kCy - r * std::sin(angle * M_PI / 180);
          double nearest = 1e9;
          for (auto [x, y] : s) nearest = std::min(nearest, std::hypot(x - ex, y - ey));
          EXPECT_LE(nearest, 1.0) << "end at " << angle;
        }
      }
    }
  }
}

// The sectors' directions come from a table made at build time: it must hold, bit for bit,
// what the math library gives for the same angle, or arcs would end a pixel off.
TEST(ArcDirections, EveryHalfDegreeIsTheMathLibrarysCosineAndSine) {
  for (int k = 0; k < bgi::raster::kArcHalfDegrees; ++k) {
    // Converting before the division keeps the half degrees: k = 1 gives 0.5, not 0. The order of
    // the operations matters too, as another order may round differently in the last bit.
    const double rad = static_cast<double>(k) / 2 * std::numbers::pi / 180.0;
    const double cos = std::cos(rad), sin = std::sin(rad);
    const bgi::raster::ArcDirection d = bgi::raster::kArcDirections[k];
    // Compares the bytes, so there is no tolerance and even 0.0 and -0.0 count as different.
    ASSERT_EQ(std::memcmp(&d.x, &cos, sizeof cos), 0) << "cos of " << k / 2.0 << " degrees";
    ASSERT_EQ(std::memcmp(&d.y, &sin, sizeof sin), 0) << "sin of " << k / 2.0 << " degrees";
  }
}

TEST_F(Surface, ArcWithEndBelowStartRunsOnThroughZero) {
  const PixelSet lower = ArcPixels(180, 0, 10);
  EXPECT_TRUE(lower.count({kCx, kCy + 10}));
  EXPECT_FALSE(lower.count({kCx, kCy - 10}));
  // From the bottom through right and top to the left, so it passes all four compass points.
  const PixelSet hook = ArcPixels(270, 180, 10);
  for (Pixel p :
       {Pixel{kCx, kCy + 10}, Pixel{kCx + 10, kCy}, Pixel{kCx, kCy - 10}, Pixel{kCx - 10, kCy}})
    EXPECT_TRUE(hook.count(p)) << p.first << "," << p.second;
  // Any sweep of 360 degrees is the whole circle, wherever it starts.
  EXPECT_EQ(ArcPixels(0, 360, 10), ArcPixels(90, 90 + 360, 10));
}

TEST_F(Surface, FullCircleIsTheUnionOfItsHalvesAndOfOneRingPixelWidth) {
  const PixelSet full = ArcPixels(0, 360, 12);
  PixelSet halves = ArcPixels(0, 180, 12);
  const PixelSet lower = ArcPixels(180, 360, 12);
  halves.insert(lower.begin(), lower.end());
  EXPECT_EQ(full, halves);
  // Eight-fold symmetric, one pixel per column in the top octants.
  for (auto [x, y] : full) EXPECT_TRUE(full.count({kCx + (y - kCy), kCy + (x - kCx)}));
  // Counts the pixels between 45 and 135 degrees and their distinct columns; equal numbers mean
  // that no column there holds two pixels.
  std::set<int> top_columns;
  size_t top = 0;
  for (auto [x, y] : full)
    if (y < kCy && std::abs(x - kCx) <= kCy - y) {
      ++top;
      top_columns.insert(x);
    }
  EXPECT_EQ(top, top_columns.size());
}

TEST_F(Surface, ArcOfRadiusZeroIsThePointAndNegativeRadiusDrawsNothing) {
  EXPECT_EQ(ArcPixels(0, 360, 0), (PixelSet{{kCx, kCy}}));
  EXPECT_TRUE(ArcPixels(0, 360, -5).empty());
}

TEST_F(Surface, ArcsIgnoreTheLineStylePatternButHonourTheThickness) {
  const PixelSet solid = ArcPixels(0, 180, 9);
  bgi::setlinestyle(bgi::DOTTED_LINE, 0, bgi::NORM_WIDTH);
  EXPECT_EQ(ArcPixels(0, 180, 9), solid);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  EXPECT_GT(ArcPixels(0, 180, 9).size(), 2 * solid.size());
}

TEST_F(Surface, HugeArcsDrawTheirVisiblePartAndEndAtOnce) {
  // A circle about a centre far below whose top touches the middle of the screen.
  bgi::arc(320, 100000, 0, 360, 100000 - 240);
  // The top of the circle is at 100000 - 99760 = 240, and the row above it must stay empty.
  EXPECT_EQ(machine::machine.fb.Get(320, 240), 15);
  EXPECT_EQ(machine::machine.fb.Get(320, 239), 0);
  Clear();
  bgi::arc(-32000, 240, 0, 360, 32320);
  // The rightmost point is at -32000 + 32320 = 320.
  EXPECT_EQ(machine::machine.fb.Get(320, 240), 15);
  Clear();
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  // None of these three circles reaches the screen: two have centres too far away for their
  // radius, and the middle one encloses the whole screen. The extreme angles must not keep the
  // call from ending.
  bgi::arc(INT_MIN, INT_MAX, 0, 360, INT_MAX);
  bgi::arc(320, 240, INT_MIN, INT_MAX, INT_MAX);
  bgi::arc(INT_MAX, INT_MAX, INT_MAX, INT_MIN, 32767);
  EXPECT_TRUE(SetPixels().empty());
}

}  // namespace
}  // namespace graphics_test
