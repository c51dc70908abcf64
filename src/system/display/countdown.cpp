// The countdown is drawn ten times a second on a held page, and most ticks change only its
// last digit. A tick so clears and writes only the letters that changed, from stamps of the
// bitmap font's letters; the window then has only that letter's pixels to compare and send.
#include "system/display/countdown.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "system/state/state.h"
#include "machine/graphics/graphics.h"
#include "machine/graphics/graphics_stamp.h"
#include "machine/machine.h"

namespace sys {
namespace {

constexpr int kBoxLeft = 434, kBoxTop = 18, kBoxRight = 486, kBoxBottom = 34;
constexpr int kTextX = 434, kTextY = 20;

// What "%3i" prints for a count, which is never below 0 (a formatted print was a good part of
// each tick's own work).
template <size_t kSize>
void CountText(int count, char (&text)[kSize]) {
  char digits[kSize];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count > 0);
  int at = 0;
  for (int pad = len; pad < 3; ++pad) text[at++] = ' ';
  while (len > 0) text[at++] = digits[--len];
  text[at] = '\0';
}

// The letters a count is written with, stamped once for the text style in force.
class CountLetters {
 public:
  // Writes letter c at (x, y) as outtextxy would.
  void Put(int x, int y, char c) {
    const size_t i = c == ' ' ? kBlank : static_cast<size_t>(c - '0');
    if (i >= stamps_.size()) {
      const char one[2] = {c, '\0'};
      bgi::outtextxy(x, y, one);
      return;
    }
    if (!bgi::InStampStyle(style_)) Forget();
    if (!recorded_[i]) Record(i, c);
    if (stamps_[i].Usable()) {
      stamps_[i].Put(x, y);
    } else {
      const char one[2] = {c, '\0'};
      bgi::outtextxy(x, y, one);
    }
  }

 private:
  void Forget() {
    style_ = bgi::CurrentStampStyle();
    recorded_.fill(false);
  }
  void Record(size_t i, char c) {
    const int size = machine::machine.gfx.char_size;
    // Around the letter's cell of 8 * size pixels, wherever the vertical justification puts it.
    const bgi::StampReach reach{-2, -8 * size - 2, 8 * size + 1, 8 * size + 1};
    stamps_[i].Record(&DrawLetter, &c, reach);
    recorded_[i] = true;
  }
  static void DrawLetter(void* context, int x, int y) {
    const char one[2] = {*static_cast<const char*>(context), '\0'};
    bgi::outtextxy(x, y, one);
  }

  static constexpr size_t kBlank = 10;
  bgi::StampStyle style_{};
  std::array<bgi::Stamp, kBlank + 1> stamps_;  // '0' to '9', then the blank
  std::array<bool, kBlank + 1> recorded_{};
};

CountLetters letters;

// Whether letters can be written one by one at 8 * size pixels apart, as outtextxy sets them.
bool LettersInCells() {
  const auto& s = machine::machine.gfx;
  return s.font == bgi::DEFAULT_FONT && s.horiz == bgi::LEFT_TEXT;
}

void PutText(const char* text) {
  if (!LettersInCells()) {
    bgi::outtextxy(kTextX, kTextY, text);
    return;
  }
  const int cell = bgi::textwidth("0");
  for (int i = 0; text[i]; ++i) letters.Put(kTextX + i * cell, kTextY, text[i]);
}

// Clears and writes again only the cells whose letter changed. The box's parts outside every
// cell hold nothing but the clear, and a letter paints only inside its own cell, so the
// screen comes out as the whole box cleared and written anew; the window then has only the
// changed cells to compare.
void PutChangedLetters(const char* before, const char* now) {
  const int cell = bgi::textwidth("0");
  // Top-justified letters start at the text's row: the box's rows above it hold only the clear.
  const int top = machine::machine.gfx.vert == bgi::TOP_TEXT ? kTextY : kBoxTop;
  const size_t was_len = std::strlen(before), is_len = std::strlen(now);
  for (size_t i = 0; i < std::max(was_len, is_len); ++i) {
    const char was = i < was_len ? before[i] : '\0';
    const char is = i < is_len ? now[i] : '\0';
    if (was == is) continue;
    const int x0 = kTextX + static_cast<int>(i) * cell;
    if (x0 <= kBoxRight) bgi::bar(x0, top, std::min(x0 + cell - 1, kBoxRight), kBoxBottom);
    if (is) letters.Put(x0, kTextY, is);
  }
}

}  // namespace

void Countdown::Draw(int16_t n) {
  char text[kTextSize];
  CountText(std::max<int>(n, 0), text);
  const machine::Machine& m = machine::machine;
  if (drawn_ && serial_ == m.fb.serial && gfx_ == m.gfx && LettersInCells()) {
    PutChangedLetters(text_, text);
  } else {
    bgi::bar(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
    PutText(text);
  }
  drawn_ = true;
  std::memcpy(text_, text, sizeof text);
  serial_ = m.fb.serial;
  gfx_ = m.gfx;
  g.countdown = n;
}

}  // namespace sys
