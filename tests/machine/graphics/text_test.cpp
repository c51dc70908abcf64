// Text on the graphics surface: the bitmap font at every size the system uses, the stroked
// fonts with the justifications of the title screen, and text heights.
#include <cstring>

#include "machine/fonts.h"
#include "machine/graphics/stroked_font.h"
#include "surface.h"

namespace graphics_test {
namespace {

// Checks the (8n x 8n) cell at (x, y) against the font's bits: set bits in `ink`, the rest
// still `paper`.
void ExpectGlyph(unsigned char c, int x, int y, int n, uint8_t ink, uint8_t paper) {
  for (int py = 0; py < 8 * n; ++py)
    for (int px = 0; px < 8 * n; ++px) {
      const bool bit = machine::kFont8x8[c][py / n] & (0x80 >> (px / n));
      ASSERT_EQ(machine::machine.fb.Get(x + px, y + py), bit ? ink : paper)
          << "char " << int(c) << " size " << n << " at " << px << "," << py;
    }
}

TEST_F(Surface, BitmapFontDrawsOnlyTheGlyphPixelsAsBlocksAtEverySize) {
  for (int n : {1, 2, 4, 8}) {
    Clear();
    bgi::setfillstyle(bgi::SOLID_FILL, 3);
    bgi::bar(0, 0, 639, 479);  // the background must show through the glyphs
    bgi::setcolor(12);
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, n);
    bgi::outtextxy(16, 40, "Ag@");
    ExpectGlyph('A', 16, 40, n, 12, 3);
    ExpectGlyph('g', 16 + 8 * n, 40, n, 12, 3);
    ExpectGlyph('@', 16 + 16 * n, 40, n, 12, 3);
    EXPECT_EQ(machine::machine.fb.Get(16 + 24 * n, 40), 3);
    EXPECT_EQ(bgi::textheight("Ag@"), 8 * n);
    EXPECT_EQ(bgi::textwidth("Ag@"), 24 * n);
  }
}

TEST_F(Surface, BitmapFontIsJustifiedByItsTextWidthAndHeight) {
  struct Case {
    int h, v, x0, y0;
  };
  // "AB" at size 2 is 32 x 16; drawn at (100, 100).
  const Case cases[] = {{bgi::LEFT_TEXT, bgi::TOP_TEXT, 100, 100},
                        {bgi::CENTER_TEXT, bgi::TOP_TEXT, 84, 100},
                        {bgi::RIGHT_TEXT, bgi::TOP_TEXT, 68, 100},
                        {bgi::LEFT_TEXT, bgi::BOTTOM_TEXT, 100, 84},
                        {bgi::CENTER_TEXT, 1, 84, 92}};
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
  for (const Case& c : cases) {
    Clear();
    bgi::settextjustify(c.h, c.v);
    bgi::outtextxy(100, 100, "AB");
    ExpectGlyph('A', c.x0, c.y0, 2, 15, 0);
    ExpectGlyph('B', c.x0 + 16, c.y0, 2, 15, 0);
  }
}

TEST_F(Surface, BitmapTextIsClippedPixelByPixelAtTheScreenAndTheViewport) {
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 4);
  bgi::outtextxy(630, 470, "MM");  // runs off the right and bottom edges
  bgi::outtextxy(-20, -20, "MM");
  EXPECT_EQ(machine::machine.fb.Get(630, 470),
            machine::kFont8x8[static_cast<unsigned char>('M')][0] & 0x80 ? 15 : 0);
  EXPECT_FALSE(SetPixels().empty());
  Clear();
  bgi::setviewport(100, 100, 120, 110, 1);
  bgi::outtextxy(0, 0, "MMMM");
  const Box b = BoundsOf(SetPixels());
  EXPECT_GE(b.x0, 100);
  EXPECT_LE(b.x1, 120);
  EXPECT_GE(b.y0, 100);
  EXPECT_LE(b.y1, 110);
  EXPECT_EQ(b.x1, 120);  // a character cut in the middle keeps its visible part
}

// The title: triplex at 3/1 wide, 4/1 high, centred on x, top at y.
TEST_F(Surface, TitleInTriplexIsAboutAHundredPixelsHighCentredAndFitsTheScreen) {
  bgi::setusercharsize(3, 1, 4, 1);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::TRIPLEX_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  ASSERT_EQ(bgi::graphresult(), bgi::grOk);
  bgi::outtextxy(320, 11, "KOVANE");
  const Box b = BoundsOf(SetPixels());
  EXPECT_GE(b.y0, 11);
  EXPECT_NEAR(b.y1 - b.y0 + 1, 100, 8);
  EXPECT_NEAR((b.x0 + b.x1) / 2.0, 320, 4);
  EXPECT_GE(b.x0, 40);
  EXPECT_LE(b.x1, 600);
  // The baseline lies textheight below y: the capitals stand on it.
  EXPECT_EQ(b.y1, 11 + bgi::textheight("T"));
}

TEST_F(Surface, StrokedTextBottomJustifiedStandsOnY) {
  bgi::setcolor(10);
  bgi::setusercharsize(1, 1, 1, 2);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  bgi::outtextxy(311, 400, "HELLO");
  const Box b = BoundsOf(SetPixels());
  EXPECT_EQ(b.y1, 400);
  EXPECT_NEAR((b.x0 + b.x1) / 2.0, 311, 3);
  for (auto [x, y] : SetPixels()) ASSERT_EQ(machine::machine.fb.Get(x, y), 10);
  // Descenders hang below the baseline.
  Clear();
  bgi::outtextxy(311, 400, "gypsy");
  EXPECT_GT(BoundsOf(SetPixels()).y1, 400);
}

TEST_F(Surface, StrokedTextLeftTopStartsAtXAndBelowY) {
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, 4);
  bgi::outtextxy(50, 60, "Hi");
  const Box b = BoundsOf(SetPixels());
  EXPECT_GE(b.x0, 50);
  EXPECT_LE(b.x0, 50 + 6);
  EXPECT_GT(b.y0, 60);
  EXPECT_EQ(b.y1, 60 + bgi::textheight("T"));
  EXPECT_LE(b.x1, 50 + bgi::textwidth("Hi"));
}

TEST_F(Surface, StrokedTextHeightGrowsWithTheSizeTableAndTheUserScale) {
  bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, 4);
  const int native = bgi::textheight("T");
  const int native_width = bgi::textwidth("KOVANE");
  EXPECT_GT(native, 0);
  bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  bgi::setusercharsize(1, 1, 1, 1);
  EXPECT_EQ(bgi::textheight("T"), native);
  EXPECT_EQ(bgi::textwidth("KOVANE"), native_width);
  bgi::setusercharsize(1, 1, 1, 2);  // the credit lines
  EXPECT_NEAR(bgi::textheight("T"), native / 2.0, 1);
  EXPECT_EQ(bgi::textwidth("KOVANE"), native_width);
  int previous = 0;
  for (int size = 1; size <= 10; ++size) {
    bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, size);
    EXPECT_GT(bgi::textheight("T"), previous) << size;
    previous = bgi::textheight("T");
  }
  EXPECT_NEAR(previous, 4 * native, 3);  // the largest size is four times the native one
}

TEST_F(Surface, StrokedGlyphsComeFromTheFontFilesForEveryPrintableCharacter) {
  for (const machine::StrokedFont* f : {&machine::kTriplexFont, &machine::kSansSerifFont}) {
    SCOPED_TRACE(f->source);
    EXPECT_GT(f->cap, 0);
    EXPECT_LT(f->descender, 0);
    EXPECT_EQ(f->glyphs[0].count, 0);  // the blank has no strokes but takes room
    EXPECT_GT(f->glyphs[0].width, 0);
    for (int c = '!'; c <= '~'; ++c) {
      const machine::StrokedGlyph& g = f->glyphs[c - machine::kStrokedFirst];
      EXPECT_GT(g.count, 1) << char(c);
      EXPECT_EQ(f->ops[g.first].draw, 0) << char(c);  // every glyph begins with a move
    }
  }
}

TEST_F(Surface, UnknownFontsAndUpwardTextAreRefused) {
  bgi::settextstyle(2, bgi::HORIZ_DIR, 1);
  EXPECT_EQ(bgi::graphresult(), bgi::grFontNotFound);
  bgi::settextstyle(bgi::TRIPLEX_FONT, bgi::VERT_DIR, 1);
  EXPECT_EQ(bgi::graphresult(), bgi::grError);
  EXPECT_EQ(machine::machine.gfx.font, bgi::DEFAULT_FONT);
}

TEST_F(Surface, HugeTextScalesEndAtOnceAndWriteOnlyTheScreen) {
  bgi::setusercharsize(30000, 1, 30000, 1);
  bgi::settextstyle(bgi::TRIPLEX_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  bgi::outtextxy(320, -1000000, "KOVANE");
  bgi::outtextxy(INT32_MAX, INT32_MIN, "W");
  EXPECT_GT(bgi::textheight("T"), 0);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 50);  // sizes stop at 10
  EXPECT_EQ(bgi::textheight("T"), 80);
  bgi::outtextxy(INT32_MIN, INT32_MAX, "MMMM");
  bgi::outtextxy(-75, -75, "M");
  EXPECT_EQ(0, std::memcmp(&machine::machine.fb.palette, &machine::kDefaultPalette,
                           sizeof machine::kDefaultPalette));
}

}  // namespace
}  // namespace graphics_test
