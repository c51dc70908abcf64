// GetMenu: the three menus as drawn, hot keys, Enter and Esc, and the console it prepares.
#include <gtest/gtest.h>

#include <cstring>

#include "system/console/menu.h"
#include "system/state/state.h"
#include "machine/graphics/graphics.h"
#include "machine/machine.h"
#include "support.h"

namespace {

using machine::machine;
using sys::g;
using namespace ops_test;

// keys[i] is the hot key whose help line is help[i]: the drawing test steps through both with one
// index, so they must keep the same order and length.
struct MenuCase {
  sys::MenuTable menu;
  const char* title;
  const char* keys;
  std::vector<const char*> help;
};

const char kPrompt[] = "Chọn mệnh lệnh, nhấn chữ trong ngoặc đơn, nhấn <Enter> hay <Escape>";

const MenuCase kMenus[] = {
    {sys::TC,
     "[T/C]     (Đ)iều_Chỉnh    Chương_(T)rình    (B)ản_Tin    (C)hạy    (N)gưng",
     "DTBCN",
     {"Điều_Chỉnh : Thay đổi các đặc tính chung của KOVANE",
      "Chương_Trình : Thay đổi các đặc tính liên quan đến chương trình",
      "Bản_Tin : Thay đổi trong bản tin", "Chạy : Bắt đầu đọc bản tin",
      "Ngưng : Chấm dứt KOVANE, trở về DOS"}},
    {sys::CT,
     "[C/T]    (M)ở      (L)iệt_Kê",
     "ML",
     {"Mở : Mở bản tin mới",
      "Liệt_Kê : Liệt kê các chương trình trên dĩa và nội dung chương trình"}},
    {sys::DC,
     "[D/C]    (T)ốc_Độ   (M)àu_Sắc   (P)hóng_Đại   (G)iữ    (Đ)ọc",
     "TMPGD",
     {"Tốc_Độ : Tăng giảm thời gian đọc mỗi trang", "Màu_Sắc : Đổi màu của nền và chữ",
      "Phóng_Đại : Đổi độ phóng đại của chữ (từ 1 đến 8)",
      "Giữ : Giữ các đặc tính hiện thời trên dĩa", "Đọc : Đọc lại các đặc tính đang giữ trên dĩa"}},
};

class MenuTest : public ConsoleTest {};

TEST_F(MenuTest, EveryMenuShowsItsTitlePromptAndEachHelpLine) {
  for (const MenuCase& m : kMenus) {
    ASSERT_STREQ(m.menu[1], m.keys);
    for (size_t i = 0; i < m.help.size(); ++i) {
      // Two keys per call: the hot key brings up its help line, Enter ends the call. The third
      // entry of TC gives B, with B's help on row 21.
      Keys({static_cast<uint16_t>(m.keys[i]), kEnter});
      EXPECT_EQ(sys::GetMenu(m.menu), m.keys[i]);
      EXPECT_EQ(Row(21), m.help[i]) << m.keys;
      EXPECT_EQ(Row(22), m.title);
      EXPECT_EQ(Row(23), "");
      EXPECT_EQ(Row(24), "");
      EXPECT_EQ(Row(25), kPrompt);
    }
  }
}

TEST_F(MenuTest, EnterFirstReturnsTheFirstHotKeyWithTheHelpRowBlank) {
  for (const MenuCase& m : kMenus) {
    Keys({kEnter});
    // With no hot key pressed, Enter takes the first in the list: D for TC, M for CT, T for DC.
    EXPECT_EQ(sys::GetMenu(m.menu), m.keys[0]);
    EXPECT_EQ(Row(21), "");
  }
}

TEST_F(MenuTest, KeysSelectOnlyUntilEnterConfirmsTheLast) {
  // A lower-case letter selects like its capital; keys that are no hot key change nothing.
  Keys({'d', 'x', '1', 'c', 'Q', kEnter});
  // d selects D, x and 1 are passed over, c selects C, Q is passed over, and Enter returns the C.
  EXPECT_EQ(sys::GetMenu(sys::TC), 'C');
  EXPECT_EQ(Row(21), "Chạy : Bắt đầu đọc bản tin");
  ASSERT_GE(host.at_input.size(), 4u);
  // at_input[n] is the screen after n keys, with rows counted from 0: this is row 21 after the d.
  EXPECT_EQ(host.at_input[1][20], "Điều_Chỉnh : Thay đổi các đặc tính chung của KOVANE");
  EXPECT_EQ(host.at_input[2], host.at_input[1]);  // after 'x'
}

TEST_F(MenuTest, EscReturnsZeroWhateverWasSelected) {
  Keys({'T', kEsc});
  EXPECT_EQ(sys::GetMenu(sys::TC), 0);
}

TEST_F(MenuTest, AKeyWithoutCharacterIsTwoCodesAndItsScanCodeCanSelect) {
  // F1 gives 0 and 0x3B (';'), neither a hot key; F10 gives 0 and 0x44, the letter D.
  Keys({kF1, kEnter});
  EXPECT_EQ(sys::GetMenu(sys::CT), 'M');
  // D is also what Enter alone returns for TC, so B goes first: without the second code of F10 the
  // result would be B.
  Keys({'B', kF10, kEnter});
  EXPECT_EQ(sys::GetMenu(sys::TC), 'D');
}

TEST_F(MenuTest, DrawsWhiteOnBlueInTheBottomFiveRowsOnly) {
  // cells counts from 0: the two marks stand in the first cell of row 1 and the last cell of row
  // 20, just above the menu.
  machine.text.cells[0][0].ch = 'X';
  machine.text.cells[19][79].ch = 'Y';
  Keys({kEnter});
  sys::GetMenu(sys::DC);
  EXPECT_EQ(machine.text.cells[0][0].ch, 'X');
  EXPECT_EQ(machine.text.cells[19][79].ch, 'Y');
  for (int row = 21; row <= 25; ++row) {
    // 31 is background 1 (blue) in the high bits and text 15 (white) in the low four: 1 * 16 + 15.
    EXPECT_EQ(AttrAt(1, row), 31);
    EXPECT_EQ(AttrAt(80, row), 31);
  }
  // The cursor is left behind the title.
  EXPECT_EQ(machine.text.win_top, 21);
  EXPECT_EQ(machine.text.cur_y, 2);
  EXPECT_EQ(machine.text.cur_x, static_cast<int>(std::strlen(sys::DC0)) + 1);
}

TEST_F(MenuTest, AfterGraphicsTheMenuComesBackInTextModeWithTheConsoleFont) {
  // A glyph takes 16 bytes, so the one for 'A' (65) starts at byte 1040. The changed byte marks
  // the console font and is looked for in the text font afterwards.
  g.FontTable[16 * 'A'] = 0x81;
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  // Without this check the test could pass with the machine in text mode from the start.
  ASSERT_EQ(machine.mode, machine::DisplayMode::Graphics);
  Keys({kEnter});
  sys::GetMenu(sys::TC);
  EXPECT_EQ(machine.mode, machine::DisplayMode::Text);
  EXPECT_EQ(machine.text.font[16 * 'A'], 0x81);
  EXPECT_EQ(Row(1), "");  // the mode change blanked the screen
}

}  // namespace
