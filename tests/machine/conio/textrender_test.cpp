// Text mode as drawn: glyph pixels in the attribute's colours, blink and the underline cursor.
#include <cstring>
#include <memory>

#include "machine/conio/console.h"
#include "machine/fonts.h"
#include "machine/machine.h"
#include "hosts/picture/textrender.h"
#include "support.h"

namespace console_test {
namespace {

struct Picture {
  uint8_t px[hosts::picture::kTextPixelHeight][hosts::picture::kTextPixelWidth];
  const uint8_t* operator[](int y) const { return px[y]; }
};

class TextRenderTest : public ConsoleTest {
 protected:
  // Each call draws into the same buffer and returns a reference to it, so check one picture
  // before rendering the next.
  const Picture& Render(hosts::picture::TextRenderPhase phase = {}) {
    hosts::picture::RenderTextScreen(machine::machine.text, phase, picture_->px);
    return *picture_;
  }
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
};

// Colour indices of one cell's pixel row as the glyph's bits: fg where set, bg elsewhere.
void ExpectGlyphRow(const Picture& p, int column, int row, int line, uint8_t bits, uint8_t fg,
                    uint8_t bg) {
  // Column and row count from 0 here, unlike gotoxy. Bit 7 is the leftmost pixel: 0x81 sets x 0
  // and x 7.
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(p[row * 16 + line][column * 8 + x], (bits & (0x80 >> x)) ? fg : bg)
        << "cell " << column << "," << row << " line " << line << " x " << x;
}

TEST_F(TextRenderTest, CellsShowTheBuiltInFontBeforeAnyIsLoaded) {
  ASSERT_FALSE(machine::machine.text.font_ready);
  dos::gotoxy(1, 3);
  // Low four bits are the foreground, 14; the bits above give background 1.
  dos::textattr(0x1E);
  dos::cputs("\x41");
  const Picture& p = Render({true, false});
  for (int line = 0; line < 16; ++line)
    ExpectGlyphRow(p, 0, 2, line, machine::kFont8x16['A'][line], 14, 1);
}

TEST_F(TextRenderTest, ALoadedFontIsWhatTheCellsShow) {
  uint8_t table[4096] = {};
  // The rows cycle through 0x81, 0x40, 0x20 and 0x10, so a glyph read from a wrong line offset
  // shows up.
  for (int line = 0; line < 16; ++line)
    table['Q' * 16 + line] = static_cast<uint8_t>(0x81 >> (line % 4));
  dos::loaduserfont(table);
  dos::cputs("Q");
  const Picture& p = Render({true, false});
  for (int line = 0; line < 16; ++line) ExpectGlyphRow(p, 0, 0, line, table['Q' * 16 + line], 7, 0);
}

TEST_F(TextRenderTest, BlinkingCellsHideTheirForegroundInTheHiddenPhase) {
  // 0xCF: bit 7 asks for blinking and is no part of the background, which is 4, not 12; the
  // foreground is 15.
  dos::textattr(0x80 | 0x40 | 0x0F);
  dos::cputs("\xDB");  // a full block: every pixel foreground
  const Picture& shown = Render({true, false});
  EXPECT_EQ(shown[5][3], 15);
  const Picture& hidden = Render({false, false});
  // With bits 0, every pixel of the cell is expected in background 4.
  for (int line = 0; line < 16; ++line) ExpectGlyphRow(hidden, 0, 0, line, 0, 15, 4);
}

TEST_F(TextRenderTest, CursorIsTwoLinesAtTheBottomOfItsCellInTheForeground) {
  dos::window(1, 21, 80, 25);
  dos::textattr(0x1F);
  // Clearing after textattr gives the blank cells attribute 0x1F, from which the expected 15 and 1
  // come.
  dos::clrscr();
  dos::gotoxy(5, 2);  // screen column 5, row 22
  const Picture& p = Render({true, true});
  for (int line = 0; line < 16; ++line) {
    // Lines count from 0 to 15, so the cell's very last line stays background below the cursor.
    const uint8_t want = (line == 13 || line == 14) ? 15 : 1;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p[21 * 16 + line][4 * 8 + x], want) << "line " << line;
  }
  EXPECT_EQ(p[21 * 16 + 13][3 * 8 + 7], 1);  // the cell before is plain
  // This overwrites the picture p refers to, so it has to follow the checks above.
  const Picture& off = Render({true, false});
  EXPECT_EQ(off[21 * 16 + 13][4 * 8], 1);
}

}  // namespace
}  // namespace console_test
