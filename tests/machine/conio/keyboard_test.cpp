// Key reads: two-code keys, the key test and shift state, and line input with editing.
#include <cstring>
#include <string>

#include "machine/conio/console.h"
#include "machine/machine.h"
#include "support.h"

namespace console_test {
namespace {

// Five keys take seven reads: F1 and Up have no character, so each gives 0 first and its scan code
// on the next call.
TEST_F(ConsoleTest, GetchGivesZeroThenTheScanCodeForKeysWithoutACharacter) {
  UseScript("key F1\nkey a\nkey Up\nkey Enter\nkey đ\n");
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_EQ(dos::getch(), 0x3B);
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_EQ(dos::getch(), 0x48);
  EXPECT_EQ(dos::getch(), 13);
  EXPECT_EQ(dos::getch(), 0x40);  // the code page's barred d
}

// Argument 1 looks at the waiting key, 2 reads the shift state and 0 takes the key. Before the
// delay the script's wait has not passed, so nothing shows. 0x011B is scan code 0x01 above the
// character 0x1B.
TEST_F(ConsoleTest, BioskeyReportsWithoutTakingAndZeroWhenNoKeyWaits) {
  UseScript("wait 1\nkey Esc\nctrl down\n");
  EXPECT_EQ(dos::bioskey(1), 0);
  EXPECT_EQ(dos::bioskey(2) & machine::kShiftCtrl, 0);
  dos::delay(1000);
  EXPECT_EQ(dos::bioskey(1), 0x011B);
  EXPECT_EQ(dos::bioskey(1), 0x011B);
  EXPECT_NE(dos::bioskey(2) & machine::kShiftCtrl, 0);
  EXPECT_EQ(dos::bioskey(0), 0x011B);
  EXPECT_EQ(dos::bioskey(1), 0);
}

// The scan code 0x2E stays the same; only the low byte changes, from 0x63 to 0x63 & 0x1F = 0x03.
TEST_F(ConsoleTest, HoldingCtrlTurnsALetterIntoItsControlCharacter) {
  UseScript("ctrl down\nkey c\nctrl up\nkey c\n");
  EXPECT_EQ(dos::bioskey(0), 0x2E03);
  EXPECT_EQ(dos::bioskey(0), 0x2E63);
}

// The size is what gets is told, terminator included, and may be less than the real buffer.
struct LineCase {
  const char* script;
  size_t size;
  const char* kept;
  const char* echoed;  // the first columns of the row afterwards
  int bells;
};

// With size 4, "abc" fills the room beside the terminator, and d, e and f ring the bell once each.
// With size 1 there is room for the terminator alone, so both letters ring. Backspace on an empty
// line, F3 and Left do nothing and make no sound.
TEST_F(ConsoleTest, GetsKeepsAtMostSizeMinusOneBytesAndEditsWithBackspace) {
  const LineCase cases[] = {
      {"type hello\nkey Enter\n", 16, "hello", "hello ", 0},
      {"type abcdef\nkey Enter\n", 4, "abc", "abc   ", 3},
      {"type ab\nkey Backspace\ntype c\nkey Enter\n", 16, "ac", "ac  ", 0},
      {"key Backspace\nkey Backspace\ntype x\nkey Enter\n", 16, "x", "x ", 0},
      {"type ab\nkey F3\nkey Left\ntype c\nkey Enter\n", 16, "abc", "abc ", 0},
      {"key Enter\n", 16, "", "  ", 0},
      {"type ab\nkey Enter\n", 1, "", "  ", 2},
  };
  for (const LineCase& c : cases) {
    UseScript(c.script);
    char buffer[16];
    // The filler makes a write past the given size visible: buffer[size] must still be 'Z'. Cases
    // using all 16 bytes have no such byte to check.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(dos::gets(buffer, c.size), buffer);
    EXPECT_STREQ(buffer, c.kept) << c.script;
    EXPECT_EQ(ScreenRow(1, 1, static_cast<int>(std::strlen(c.echoed))), c.echoed) << c.script;
    EXPECT_EQ(host->bells(), c.bells) << c.script;
    if (c.size < sizeof buffer) {
      EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the buffer: " << c.script;
    }
  }
}

// In a window three columns wide, "abc" fills row 1 and "d" lands on row 2. The first backspace
// clears the "d"; the second must climb back to column 3 of row 1 to clear the "c". Enter then
// leaves the cursor there.
TEST_F(ConsoleTest, GetsErasesAnEchoThatHadWrappedToTheNextRow) {
  UseScript("type abcd\nkey Backspace\nkey Backspace\nkey Enter\n");
  dos::window(1, 1, 3, 5);
  char buffer[16];
  dos::gets(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(ScreenRow(1, 1, 3), "ab ");
  EXPECT_EQ(ScreenRow(2, 1, 3), "   ");
  EXPECT_EQ(dos::wherex(), 3);
  EXPECT_EQ(dos::wherey(), 1);
}

}  // namespace
}  // namespace console_test
