// Intro: the stroked title with its stepped shadow, four stroked credit lines and four
// Vietnamese credit lines drawn with the system's own accented text.
#include "system/startup/intro.h"

#include <cstdint>
#include <cstring>

#include "system/state/state.h"
#include "system/display/layout.h"
#include "system/display/screen.h"
#include "system/font/vtfont.h"
#include "machine/conio/console.h"
#include "machine/graphics/graphics.h"

namespace sys {
namespace {

constexpr int kTitleCopies = 5;  // per colour: five in grey, five in light blue over them

// Plain ASCII for the stroked font: the publisher, then its legal notices. Centred on x = 311,
// each must stay under 622 pixels wide at this scale (about 36 characters) to fit the screen.
const char* const kStrokedCredits[4] = {
    "KOVANE Project",
    "News bulletin board software",
    "Copyright (c) 2026 KOVANE Project",
    "Free software: share and improve it",
};

struct AccentedCredit {
  const char* text;  // code-page bytes; ends with a blank, since a line is drawn to its last one
  int16_t LineNo;
  int16_t CharNo;
};

// Each fits the cells left on its line at magnification 2 (31, 35, 34 and 33).
const AccentedCredit kAccentedCredits[4] = {
    // "Nhóm phát triển KOVANE "
    {"Nh\xa1m ph\x80t tri\x99n KOVANE ", 4, 9},
    // "Dự án phần mềm tự do KOVANE "
    {"D\xbc \x80n ph\x87n m\x98m t\xbc do KOVANE ", 5, 5},
    // "Ấn bản 0.1, tháng 12 năm 2026 "
    {"\xc3n b\x82n 0.1, th\x80ng 12 n\x8bm 2026 ", 7, 6},
    // "Soạn bởi nhóm KOVANE "
    {"So\x84n b\xafi nh\xa1m KOVANE ", 8, 7},
};

void DrawTitle() {
  bgi::viewporttype vp;
  bgi::getviewsettings(&vp);
  bgi::setusercharsize(3, 1, 4, 1);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::TRIPLEX_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  char title[7] = "KOVANE";
  // Unsigned 16-bit, as the position was always computed: 311 for the whole screen.
  int x = static_cast<uint16_t>(static_cast<uint16_t>(vp.right - vp.left - 7) / 2 - 5);
  int y = 20;
  for (const int colour : {7, 9}) {
    bgi::setcolor(colour);
    for (int i = 0; i < kTitleCopies; ++i) {
      bgi::outtextxy(x, y, title);
      ++x;
      --y;
    }
  }
  bgi::setcolor(10);
  x -= 10;
  y = 400;

  bgi::setusercharsize(1, 1, 1, 2);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::SANS_SERIF_FONT, bgi::HORIZ_DIR, bgi::USER_CHAR_SIZE);
  bgi::outtextxy(x, y, kStrokedCredits[0]);
  y += bgi::textheight("T");
  bgi::outtextxy(x, y, kStrokedCredits[1]);
  y += bgi::textheight("T") + 10;
  bgi::setcolor(12);
  bgi::outtextxy(x, y, kStrokedCredits[2]);
  y += bgi::textheight("T");
  bgi::outtextxy(x, y, kStrokedCredits[3]);
}

void DrawAccentedCredits() {
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::setcolor(10);
  char line[80];
  for (int i = 0; i < 4; ++i) {
    if (i == 2) bgi::setcolor(11);
    std::strncpy(line, kAccentedCredits[i].text, sizeof line - 1);
    line[sizeof line - 1] = '\0';
    g.LineNo = kAccentedCredits[i].LineNo;
    g.CharNo = kAccentedCredits[i].CharNo;
    ShowOneLine(60, static_cast<int16_t>(std::strlen(line)), line);
  }
}

}  // namespace

void Intro() {
  const int16_t saved = g.CharSize;
  g.CharSize = 2;
  InitSystem();  // its result is not looked at: the title is drawn whatever the surface says
  bgi::setviewport(0, 0, 639, 479, 0);
  bgi::clearviewport();
  DrawTitle();
  DrawAccentedCredits();
  dos::getch();
  g.CharSize = saved;
  // The mode change brings back the built-in font, so the console font is loaded after it.
  bgi::restorecrtmode();
  dos::clrscr();
  SetVietFont(g.FontTable);
}

}  // namespace sys
