// The mark routines against their strokes drawn directly on the surface.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/glyph/glyph.h"
#include "glyph_support.h"

namespace sys {
namespace {

using testing_support::CountNonZero;
using testing_support::FreshScreen;
using testing_support::Snapshot;

// One drawing step of a mark in absolute screen coordinates. For a line the last number is unused
// and stays 0.
struct Stroke {
  bool is_arc;
  int a, b, c, d, e;  // line: x1 y1 x2 y2; arc: x y start end radius
};
Stroke L(int x1, int y1, int x2, int y2) { return {false, x1, y1, x2, y2, 0}; }
Stroke A(int x, int y, int st, int en, int r) { return {true, x, y, st, en, r}; }

// Each mark routine by name, with the descriptor it is given.
std::function<void()> Mark(const std::string& name) {
  // Static, so that the lambdas can use them without a capture and they still exist when the
  // returned function is called. In `above` the last field, the flag for a cap above the letter,
  // is set, which moves a tone mark to the right.
  static CharDesc plain{}, above{0, 0, 0, 0, 1}, bar_d{0x64, 0x40, 0, 6, 0},
      bar_D{0x44, 0x5E, 0, 6, 0};
  if (name == "circumflex") return [] { DauMu(); };
  if (name == "breve") return [] { DauA(); };
  if (name == "horn lower") return [] { DauO(1); };
  if (name == "horn upper") return [] { DauO(0); };
  if (name == "acute") return [] { DauSac(plain); };
  if (name == "acute moved") return [] { DauSac(above); };
  if (name == "grave") return [] { DauHuyen(plain); };
  if (name == "grave moved") return [] { DauHuyen(above); };
  if (name == "hook") return [] { DauHoi(plain); };
  if (name == "hook moved") return [] { DauHoi(above); };
  if (name == "tilde") return [] { DauNga(); };
  if (name == "dot below") return [] { DauNang(); };
  if (name == "bar of d") return [] { DauNgang(bar_d); };
  if (name == "bar of D") return [] { DauNgang(bar_D); };
  // An unknown name gives an empty function, and calling that throws, so a misspelt case cannot
  // pass unnoticed.
  return nullptr;
}

struct MarkCase {
  int16_t size;
  const char* mark;
  std::vector<Stroke> strokes;  // at cursor (100, 200)
};

// Magnification 3 is the worked example as printed; the others are worked out by hand from the
// stroke offsets, at the magnifications where the thin line, the missing shift d, the single
// acute, the short bar and the big offsets show.
const MarkCase kMarkCases[] = {
    {3, "circumflex", {L(102, 197, 111, 194), L(111, 194, 120, 197)}},
    {3, "breve", {A(111, 191, 190, 350, 6)}},
    {3, "horn lower", {L(118, 206, 121, 200)}},
    {3, "horn upper", {L(118, 204, 121, 192)}},
    {3, "acute", {L(112, 197, 115, 191), L(110, 197, 113, 191)}},
    {3, "acute moved", {L(124, 197, 127, 191), L(122, 197, 125, 191)}},
    {3, "grave", {L(115, 197, 112, 191), L(113, 197, 110, 191)}},
    {3, "grave moved", {L(124, 197, 121, 191), L(122, 197, 119, 191)}},
    {3, "hook", {A(112, 191, 270, 180, 3), L(112, 194, 112, 197)}},
    {3, "hook moved", {A(124, 191, 270, 180, 3), L(124, 194, 124, 197)}},
    {3, "tilde", {A(109, 188, 0, 180, 3), A(115, 188, 180, 0, 3)}},
    {3, "dot below", {L(109, 227, 113, 227), L(109, 229, 113, 229)}},
    {3, "bar of d", {L(112, 200, 124, 200), L(115, 199, 121, 199), L(115, 197, 121, 197)}},
    {3, "bar of D", {L(97, 209, 109, 209)}},
    {1, "circumflex", {L(100, 199, 103, 198), L(103, 198, 106, 199)}},
    {1, "acute", {L(104, 199, 105, 197)}},
    {1, "grave", {L(105, 199, 104, 197)}},
    {1, "dot below", {L(103, 209, 104, 209)}},
    {1, "bar of d", {L(104, 200, 108, 200), L(105, 199, 107, 199)}},
    {1, "tilde", {A(103, 196, 0, 180, 1), A(105, 196, 180, 0, 1)}},
    {2, "breve", {A(106, 194, 190, 350, 4)}},
    {2, "acute moved", {L(116, 198, 118, 194)}},
    {2, "horn upper", {L(112, 202, 114, 192)}},
    {2, "dot below", {L(106, 218, 110, 218), L(106, 220, 110, 220)}},
    {2, "bar of d", {L(108, 200, 116, 200), L(110, 199, 114, 199), L(110, 197, 114, 197)}},
    {8, "circumflex", {L(102, 192, 126, 184), L(126, 184, 150, 192)}},
    {8, "hook moved", {A(164, 176, 270, 180, 8), L(164, 184, 164, 192)}},
    {8, "horn upper", {L(148, 214, 156, 192)}},
    {8, "bar of D", {L(92, 224, 124, 224)}},
    {8, "dot below", {L(124, 272, 128, 272), L(124, 274, 128, 274)}},
};

// Only magnification 1 draws thin lines; everything from 2 up is thick.
int ThicknessFor(int16_t size) { return size < 2 ? bgi::NORM_WIDTH : bgi::THICK_WIDTH; }

// Sets the pixel position directly instead of going through GetCharPos, so the listed coordinates
// hold at every magnification without regard to the page layout.
void PlaceCursor() {
  g.iXPos = 100;
  g.iYPos = 200;
}

// Draws each case twice on a fresh screen, first from its list and then with the mark routine, and
// compares all pixels. A stroke too many therefore fails just as a missing one does.
TEST(MarkStrokes, EachMarkDrawsExactlyItsListedStrokes) {
  for (const MarkCase& mc : kMarkCases) {
    SCOPED_TRACE(testing::Message() << mc.mark << " at magnification " << mc.size);
    FreshScreen(mc.size);
    for (const Stroke& s : mc.strokes) {
      if (s.is_arc) {
        bgi::arc(s.a, s.b, s.c, s.d, s.e);
        // Set again after each arc, as the mark routines must do, so that a line following an arc,
        // such as the stem of the hook, gets the thickness of the magnification.
        bgi::setlinestyle(bgi::SOLID_LINE, 0, ThicknessFor(mc.size));
      } else {
        bgi::line(s.a, s.b, s.c, s.d);
      }
    }
    // Snapshot copies the pixels, so the expected picture survives the fresh screen that follows.
    const auto expected = Snapshot();

    FreshScreen(mc.size);
    PlaceCursor();
    Mark(mc.mark)();
    const auto actual = Snapshot();
    // Two blank screens would also be equal, so the expected picture must contain something.
    EXPECT_GT(CountNonZero(expected), 0);
    EXPECT_TRUE(actual == expected);
  }
}

// The numbers follow from the listed stroke from 103 to 104 at y 209. Here the pixels are counted
// and read one by one, so the test does not lean on bgi::line drawing the expected side as well.
TEST(MarkStrokes, DotBelowIsTwoPixelsAtMagnificationOne) {
  FreshScreen(1);
  PlaceCursor();
  DauNang();
  EXPECT_EQ(CountNonZero(Snapshot()), 2);
  EXPECT_EQ(bgi::getpixel(103, 209), 15);
  EXPECT_EQ(bgi::getpixel(104, 209), 15);
}

// The cursor is at y 200, so the top row allowed is 192 whatever the size. In the table above the
// upper horn starts at 202, 204 and 214 for magnifications 2, 3 and 8 but ends at 192 each time.
TEST(MarkStrokes, UpperCaseHornReachesEightPixelsAboveTheCellAtEveryMagnification) {
  for (int16_t size = 1; size <= 8; ++size) {
    SCOPED_TRACE(testing::Message() << "magnification " << size);
    FreshScreen(size);
    PlaceCursor();
    DauO(0);
    // The stroke is steep at every size, so a thick line widens it sideways, never upwards.
    bool any_at_top = false;
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      any_at_top |= bgi::getpixel(x, 192) != 0;
      // Asserted rather than expected, so that the first stray pixel ends the test instead of
      // reporting each one of a whole stroke.
      for (int y = 0; y < 192; ++y) ASSERT_EQ(bgi::getpixel(x, y), 0);
    }
    EXPECT_TRUE(any_at_top);
  }
}

// Marks follow one another on the same screen, and a style left behind by one would change the
// next. The screen is made anew for each pair of mark and size, so no result is carried over from
// the mark before.
TEST(MarkStrokes, EveryMarkLeavesTheSolidStyleOfItsMagnification) {
  const char* marks[] = {"circumflex",  "breve",     "horn lower",  "horn upper", "acute",
                         "acute moved", "grave",     "grave moved", "hook",       "hook moved",
                         "tilde",       "dot below", "bar of d",    "bar of D"};
  for (int16_t size = 1; size <= 8; ++size) {
    for (const char* mark : marks) {
      SCOPED_TRACE(testing::Message() << mark << " at magnification " << size);
      FreshScreen(size);
      PlaceCursor();
      Mark(mark)();
      EXPECT_EQ(machine::machine.gfx.line_style, bgi::SOLID_LINE);
      EXPECT_EQ(machine::machine.gfx.thickness, ThicknessFor(size));
    }
  }
}

TEST(MarkStrokes, ArcMarksPutTheLineStyleBackAfterTheirArcs) {
  for (const char* mark : {"breve", "hook", "hook moved", "tilde"}) {
    for (int16_t size : {int16_t{1}, int16_t{4}}) {
      SCOPED_TRACE(testing::Message() << mark << " at magnification " << size);
      FreshScreen(size);
      PlaceCursor();
      // Starts from the wrong thickness on purpose: thick at magnification 1, thin at 4. The
      // expected value can then come only from the routine itself, not from what the set-up left
      // behind.
      bgi::setlinestyle(bgi::SOLID_LINE, 0, size < 2 ? bgi::THICK_WIDTH : bgi::NORM_WIDTH);
      Mark(mark)();
      EXPECT_EQ(machine::machine.gfx.line_style, bgi::SOLID_LINE);
      EXPECT_EQ(machine::machine.gfx.thickness, ThicknessFor(size));
    }
  }
}

}  // namespace
}  // namespace sys
