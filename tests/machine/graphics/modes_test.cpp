// Modes, result codes, viewport, palette and bars of the graphics surface.
#include <cstring>

#include "machine/fonts.h"
#include "machine/host.h"
#include "support/test_host.h"
#include "surface.h"

namespace graphics_test {
namespace {

// Calls the bgi functions for detection, mode changes, viewport, palette and bars, then reads the
// global machine to see what they changed. The GraphicsModes tests start from a new Machine in
// text mode, while the Surface tests start in graphics mode after a successful initgraph. An error
// is read with graphresult, which hands the code over once and goes back to grOk, so it has to be
// read before the next check of a result. Drawing is judged by single pixels, by the count of
// pixels that are not colour 0, or by their bounds.
TEST(GraphicsModes, DetectionWithoutDisplayReportsNotDetectedAndInitgraphLeavesTextMode) {
  machine::machine = machine::Machine{};
  kovane_test::TestHost host;
  host.has_display = false;  // a machine without a graphics adapter
  machine::SetHost(&host);
  int driver = bgi::DETECT, mode = 0;
  bgi::detectgraph(&driver, &mode);
  EXPECT_EQ(driver, bgi::grNotDetected);
  EXPECT_EQ(bgi::graphresult(), bgi::grNotDetected);
  EXPECT_EQ(bgi::graphresult(), bgi::grOk);  // read once, then cleared
  // detectgraph has overwritten driver with its error code, so the request must be set again.
  driver = bgi::DETECT;
  bgi::initgraph(&driver, &mode, "");
  EXPECT_LT(driver, 0);
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
  EXPECT_EQ(bgi::getgraphmode(), -1);
  // The global pointer refers to a local object, so it must be dropped before host goes out of
  // scope.
  machine::SetHost(nullptr);
}

TEST(GraphicsModes, DetectionWithDisplayReportsVgaHighMode) {
  // Installs no host of its own and still expects a display, so it depends on the test above
  // having removed its host.
  machine::machine = machine::Machine{};
  int driver = bgi::DETECT, mode = 0;
  bgi::detectgraph(&driver, &mode);
  EXPECT_EQ(driver, bgi::VGA);
  EXPECT_EQ(mode, bgi::VGAHI);
  EXPECT_EQ(bgi::graphresult(), bgi::grOk);
}

TEST(GraphicsModes, InitgraphServesOnlyTheHighModeAndLeavesTheModeOnFailure) {
  machine::machine = machine::Machine{};
  int driver = bgi::VGA, mode = 0;  // what InitSystem asks for on an EGA
  bgi::initgraph(&driver, &mode, "");
  // The error code comes back twice, in driver and through graphresult. driver must therefore be
  // assigned again before the second attempt.
  EXPECT_EQ(driver, bgi::grInvalidMode);
  EXPECT_EQ(bgi::graphresult(), bgi::grInvalidMode);
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
  EXPECT_EQ(bgi::getgraphmode(), -1);
  driver = 3;  // EGA driver
  mode = bgi::VGAHI;
  bgi::initgraph(&driver, &mode, "");
  EXPECT_LT(driver, 0);
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
}

TEST(GraphicsModes, InitgraphClearsTheSurfaceAndRestoresEveryDefault) {
  machine::machine = machine::Machine{};
  // Pixels, palette, colour, viewport and font all get values that differ from the defaults, so
  // the checks below can only pass if initgraph itself resets them.
  std::memset(machine::machine.fb.pixels, 9, sizeof machine::machine.fb.pixels);
  machine::machine.fb.palette.colors[3] = 40;
  machine::machine.gfx.color = 4;
  machine::machine.gfx.vp_left = 100;
  machine::machine.gfx.font = 3;
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  EXPECT_EQ(driver, bgi::VGA);
  EXPECT_EQ(mode, bgi::VGAHI);
  EXPECT_EQ(bgi::getgraphmode(), bgi::VGAHI);
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Graphics);
  EXPECT_TRUE(SetPixels().empty());
  bgi::palettetype pal;
  bgi::getpalette(&pal);
  // Compares raw bytes, so palettetype must keep the same layout as the machine's palette.
  EXPECT_EQ(0, std::memcmp(&pal, &machine::kDefaultPalette, sizeof pal));
  bgi::viewporttype vp;
  bgi::getviewsettings(&vp);
  EXPECT_EQ(vp.left, 0);
  EXPECT_EQ(vp.top, 0);
  EXPECT_EQ(vp.right, 639);
  EXPECT_EQ(vp.bottom, 479);
  EXPECT_NE(vp.clip, 0);
  const auto& s = machine::machine.gfx;
  EXPECT_EQ(s.color, 15);
  EXPECT_EQ(s.thickness, 1);
  EXPECT_EQ(s.font, 0);
  EXPECT_EQ(s.char_size, 1);
  EXPECT_EQ(s.horiz, bgi::LEFT_TEXT);
  EXPECT_EQ(s.vert, bgi::TOP_TEXT);
  EXPECT_EQ(s.fill_pattern, bgi::SOLID_FILL);
  EXPECT_EQ(s.fill_color, 15);
}

TEST_F(Surface, RestorecrtmodeBlanksTheTextScreenAndPutsBackTheBuiltInFont) {
  auto& text = machine::machine.text;
  text.cells[3][4] = {'X', 0x1F};
  std::memset(text.font, 0xAA, sizeof text.font);
  // Taken after the cell and the font were altered by hand, so the difference checked below comes
  // from restorecrtmode alone.
  const uint32_t serial = text.serial;
  bgi::restorecrtmode();
  EXPECT_EQ(machine::machine.mode, machine::DisplayMode::Text);
  EXPECT_EQ(bgi::getgraphmode(), -1);
  for (const auto& row : text.cells)
    for (const auto& cell : row) {
      // ASSERT ends the test at the first wrong cell instead of reporting the whole screen.
      ASSERT_EQ(cell.ch, ' ');
      ASSERT_EQ(cell.attr, 7);
    }
  EXPECT_EQ(0, std::memcmp(text.font, machine::kFont8x16, sizeof text.font));
  EXPECT_TRUE(text.font_ready);
  EXPECT_NE(text.serial, serial);
}

TEST_F(Surface, RestorecrtmodeInTextModeChangesNothing) {
  // Only leaves graphics mode. The call under test is the second one, made after the cell and the
  // font byte have been marked.
  bgi::restorecrtmode();
  auto& text = machine::machine.text;
  text.cells[0][0] = {'K', 0x1F};
  text.font[0] = 0x55;
  const uint32_t serial = text.serial;
  bgi::restorecrtmode();
  EXPECT_EQ(text.cells[0][0].ch, 'K');
  EXPECT_EQ(text.font[0], 0x55);
  EXPECT_EQ(text.serial, serial);
}

TEST_F(Surface, BadArgumentsSetGrErrorOnceAndLeaveTheStateAlone) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*call)();
  };
  const Case cases[] = {
      {"viewport past the right edge", [] { bgi::setviewport(0, 0, 640, 479, 0); }},
      {"viewport upside down", [] { bgi::setviewport(0, 100, 639, 99, 0); }},
      {"negative viewport", [] { bgi::setviewport(-1, 0, 639, 479, 0); }},
      {"thickness 2", [] { bgi::setlinestyle(bgi::SOLID_LINE, 0, 2); }},
      {"palette entry 16", [] { bgi::setpalette(16, 1); }},
      {"negative palette entry", [] { bgi::setpalette(-1, 1); }},
      {"background colour 16", [] { bgi::setbkcolor(16); }},
      {"justification 3", [] { bgi::settextjustify(3, 0); }},
      {"user size divisor 0", [] { bgi::setusercharsize(1, 0, 1, 1); }},
  };
  // Viewport and thickness differ from the defaults, so a refused call that reset them would show
  // up as well as one that stored its bad argument.
  bgi::setviewport(0, 36, 639, 479, 0);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, 3);
  const machine::GraphicsState before = machine::machine.gfx;
  // The palette is kept in fb, not in gfx, so it needs a copy and a comparison of its own.
  const machine::Palette pal = machine::machine.fb.palette;
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(bgi::graphresult(), bgi::grError) << c.what;
    EXPECT_EQ(bgi::graphresult(), bgi::grOk) << c.what;
    EXPECT_TRUE(before == machine::machine.gfx) << c.what;
    EXPECT_EQ(0, std::memcmp(&pal, &machine::machine.fb.palette, sizeof pal)) << c.what;
  }
}

TEST_F(Surface, SetbkcolorGivesEntryZeroTheCurrentValueOfTheEntryNamed) {
  bgi::setpalette(3, 20);
  bgi::setbkcolor(3);
  EXPECT_EQ(machine::machine.fb.palette.colors[0], 20);
  bgi::setbkcolor(9);
  // Entry 9 still has its default value, 57; the value is copied, not the index 9.
  EXPECT_EQ(machine::machine.fb.palette.colors[0], 57);
  bgi::setbkcolor(0);
  // Colour 0 is a special case: entry 0 holds 57 by now, yet the call sets it to 0 instead of
  // copying it onto itself.
  EXPECT_EQ(machine::machine.fb.palette.colors[0], 0);
  EXPECT_EQ(bgi::graphresult(), bgi::grOk);
}

TEST_F(Surface, SetpaletteChangesWhatDrawnPixelsShowAndMarksTheScreenChanged) {
  bgi::setfillstyle(bgi::SOLID_FILL, 5);
  bgi::bar(10, 10, 20, 20);
  // Emptied after the bar is drawn, so that whatever is marked below comes from setpalette.
  machine::machine.fb.dirty = {};
  const uint32_t serial = machine::machine.fb.serial;
  bgi::setpalette(5, 63);
  EXPECT_EQ(machine::machine.fb.Get(15, 15), 5);  // the pixel keeps its colour number
  EXPECT_EQ(machine::machine.fb.Rgb(15, 15), 0xFFFFFFu);
  EXPECT_NE(machine::machine.fb.serial, serial);
  // No pixel was written, but pixels already drawn now look different, so they have to be shown
  // again.
  EXPECT_FALSE(machine::machine.fb.dirty.Empty());
}

TEST_F(Surface, BarFillsInclusiveSwappedCornersRelativeToTheViewport) {
  bgi::setviewport(100, 50, 639, 479, 0);
  bgi::setfillstyle(bgi::SOLID_FILL, 6);
  bgi::bar(30, 20, 10, 10);
  const PixelSet s = SetPixels();
  // Both corners are included: columns 10 to 30 are 21 and rows 10 to 20 are 11. The viewport then
  // moves them to 110 to 130 and 60 to 70.
  EXPECT_EQ(s.size(), 21u * 11u);
  const Box b = BoundsOf(s);
  EXPECT_EQ(b.x0, 110);
  EXPECT_EQ(b.x1, 130);
  EXPECT_EQ(b.y0, 60);
  EXPECT_EQ(b.y1, 70);
  EXPECT_EQ(machine::machine.fb.Get(110, 60), 6);
}

TEST_F(Surface, BarInColourZeroClearsWhatItCoversAndNothingElse) {
  bgi::setfillstyle(bgi::SOLID_FILL, 7);
  bgi::bar(0, 0, 639, 479);
  bgi::setfillstyle(bgi::SOLID_FILL, 0);  // the control board's cleared boxes
  bgi::bar(8, 4, 200, 20);
  EXPECT_EQ(machine::machine.fb.Get(8, 4), 0);
  EXPECT_EQ(machine::machine.fb.Get(200, 20), 0);
  // This and the next two pixels lie just outside the left, right and bottom edges and must keep
  // colour 7.
  EXPECT_EQ(machine::machine.fb.Get(7, 4), 7);
  EXPECT_EQ(machine::machine.fb.Get(201, 20), 7);
  EXPECT_EQ(machine::machine.fb.Get(8, 21), 7);
}

TEST_F(Surface, BarIsClippedToAClippingViewportOnly) {
  bgi::setfillstyle(bgi::SOLID_FILL, 2);
  bgi::setviewport(100, 100, 199, 199, 1);
  // On the screen the bar covers 50 to 150 both ways; the clipping viewport cuts off what lies
  // before 100.
  bgi::bar(-50, -50, 50, 50);
  EXPECT_EQ(BoundsOf(SetPixels()).x0, 100);
  EXPECT_EQ(BoundsOf(SetPixels()).y0, 100);
  Clear();
  // Clear has set the full viewport, so the smaller one must be set again; the fill style is still
  // in force.
  bgi::setviewport(100, 100, 199, 199, 0);
  bgi::bar(-50, -50, 50, 50);
  EXPECT_EQ(BoundsOf(SetPixels()).x0, 50);
  EXPECT_EQ(BoundsOf(SetPixels()).y1, 150);
}

TEST_F(Surface, ClearviewportFillsOnlyTheViewportWithColourZero) {
  bgi::setfillstyle(bgi::SOLID_FILL, 7);
  bgi::bar(0, 0, 639, 479);
  bgi::setbkcolor(4);  // the background colour does not change the pixel value written
  bgi::setviewport(0, 36, 639, 479, 0);
  machine::machine.gfx.cp_x = 5;
  bgi::clearviewport();
  EXPECT_EQ(machine::machine.fb.Get(0, 35), 7);
  EXPECT_EQ(machine::machine.fb.Get(639, 35), 7);
  EXPECT_EQ(machine::machine.fb.Get(0, 36), 0);
  EXPECT_EQ(machine::machine.fb.Get(639, 479), 0);
  // Only rows 0 to 35 above the viewport keep their colour, 36 rows of 640 pixels.
  EXPECT_EQ(SetPixels().size(), 640u * 36u);
  // Clearing also moves the current position back to the viewport's origin.
  EXPECT_EQ(machine::machine.gfx.cp_x, 0);
}

}  // namespace
}  // namespace graphics_test
