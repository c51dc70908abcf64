// The setting dialogs and the programme dialogs of the console menus.
#include "system/console/dialog.h"
#include "system/console/dialogs.h"
#include "system/console/menu.h"
#include "system/console/programme.h"
#include "system/console/settings.h"
#include "system/console/texts.h"
#include "system/state/state.h"
#include "machine/conio/console.h"

namespace sys {
namespace {

constexpr int kSampleColumn = 25;
constexpr int kAnswerColumn = 14;

// One typed answer: at most 79 characters, longer input is cut.
struct Answer {
  char text[80] = {};
  void Read() { ReadAnswer(text, sizeof text); }
};

void Prompt(const char* text) {
  ClearRow(3);
  dos::cputs(text);
}

// A colour number as typed, taken to its low 8 bits as the 8-bit colour holds it (257 is 1,
// -255 is 1). The palette has 16 entries: a result above 15 leaves the colour as it was.
void TakeColour(const char* text, uint8_t* colour) {
  const auto n = static_cast<uint8_t>(ToNumber(text) & 0xFF);
  if (n <= 15) *colour = n;
}

void BackgroundSamples() {
  dos::gotoxy(kSampleColumn, 3);
  for (int c = 0; c <= 7; ++c) {
    dos::textbackground(c);
    dos::cputs(" ");
    dos::textbackground(0);
    dos::cputs(" ");
  }
  dos::gotoxy(kSampleColumn, 4);
  for (int c = 0; c <= 7; ++c) dos::cprintf("%-2i", c);
}

void TextColourSamples() {
  dos::gotoxy(kSampleColumn, 3);
  dos::textbackground(0);
  dos::cputs("0  ");
  for (int c = 1; c <= 15; ++c) {
    dos::textcolor(c);
    dos::cprintf("%-3i", c);
  }
}

}  // namespace

void PageTimeDialog() {
  Prompt(kPageTimePrompt);
  Answer answer;
  answer.Read();
  ClearRow(3);
  const int16_t n = ToNumber(answer.text);
  g.iDelay = n == 0 ? kDefaultDelay : n;
}

void ColourDialog() {
  Prompt(kBackgroundPrompt);
  BackgroundSamples();
  Answer answer;
  dos::gotoxy(kAnswerColumn, 3);
  answer.Read();
  TakeColour(answer.text, &g.BGColor);

  dos::textbackground(1);
  ClearRow(3);
  dos::gotoxy(16, 4);
  dos::clreol();

  dos::gotoxy(1, 3);
  dos::cputs(kTextColourPrompt);
  TextColourSamples();
  dos::gotoxy(kAnswerColumn, 3);
  answer.Read();
  TakeColour(answer.text, &g.FGColor);

  g.BGpalcol = g.CurPalette.colors[g.BGColor];
  g.FGpalcol = g.CurPalette.colors[g.FGColor];
}

void MagnificationDialog() {
  Prompt(kMagnificationPrompt);
  Answer answer;
  answer.Read();
  ClearRow(3);
  const int16_t n = ToNumber(answer.text);
  if (n >= 1 && n <= 8) {
    g.CharSize = n;
    return;
  }
  dos::gotoxy(1, 4);
  dos::cputs(kMagnificationRefused);
  dos::sleep(3);
  ClearRow(4);
}

void SaveSettingsDialog() {
  Prompt(kSettingsNamePrompt);
  Answer answer;
  answer.Read();
  if (!WriteDacTinh(answer.text)) ShowMessage(kCannotCreate);
}

void ReadSettingsDialog() {
  Prompt(kSettingsNamePrompt);
  Answer answer;
  answer.Read();
  GetDacTinh(answer.text);
}

void OpenProgrammeDialog() {
  Prompt(kProgrammePrompt);
  // Straight into cProg, bounded by it: at most 15 characters.
  ReadAnswer(g.cProg, sizeof g.cProg);
  g.cProgPath.clear();
  ClearRow(3);
  if (GetChuongTrinh() == 1) g.fNew = 1;
}

void ListFilesDialog() {
  Prompt(kPatternPrompt);
  Answer answer;
  answer.Read();
  ListFile(answer.text);
}

}  // namespace sys
