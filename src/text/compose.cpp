// Vietnamese composition without a Unicode database: every code-page letter is taken apart into
// an ASCII vowel, a cap mark and a tone mark from the code page's own order, and a letter written
// with combining marks is matched against those parts after canonical reordering.
#include "text/compose.h"

#include <array>

#include "text/codepage.h"

namespace text {
namespace {

constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303;
constexpr char32_t kBreve = 0x0306, kHook = 0x0309, kHorn = 0x031B, kDotBelow = 0x0323;

// Within each vowel the code page lists the toned forms in this order.
constexpr char32_t kTones[5] = {kAcute, kGrave, kHook, kTilde, kDotBelow};

// The vowels of 0x80-0xFE in byte order, each with its cap mark (0 none). A vowel with a cap
// mark takes six bytes (toneless first), one without takes five (its toneless form is ASCII).
struct Vowel {
  char base;
  char32_t cap;
};
constexpr Vowel kVowels[] = {
    {'a', 0},           {'a', kCircumflex}, {'a', kBreve},      {'e', 0},
    {'e', kCircumflex}, {'i', 0},           {'o', 0},           {'o', kCircumflex},
    {'o', kHorn},       {'u', 0},           {'u', kHorn},       {'A', 0},
    {'A', kCircumflex}, {'A', kBreve},      {'E', 0},           {'E', kCircumflex},
    {'I', 0},           {'O', 0},           {'O', kCircumflex}, {'O', kHorn},
    {'U', 0},           {'U', kHorn},       {'Y', 0},
};

// Canonical combining class: the Unicode classes of the marks Vietnamese uses; every other mark
// is taken as an above mark (230), which is what most of them are. Marks of equal class keep
// their order under normalisation; marks of different classes may stand in either order.
int CombiningClass(char32_t mark) {
  if (mark == kHorn) return 216;
  if (mark == kDotBelow) return 220;
  return 230;
}

// U+0340 and U+0341 are canonical singletons for grave and acute.
char32_t CanonicalMark(char32_t mark) {
  if (mark == 0x0340) return kGrave;
  if (mark == 0x0341) return kAcute;
  return mark;
}

// A letter of the code page as base and marks, the marks in canonical order.
struct Letter {
  uint8_t byte = 0;
  char base = 0;
  uint8_t count = 0;
  char32_t marks[2] = {0, 0};
};

// Appends mark after every mark whose class is not higher, as canonical reordering places it.
void InsertCanonical(char32_t* marks, uint8_t& count, char32_t mark) {
  int at = count;
  while (at > 0 && CombiningClass(marks[at - 1]) > CombiningClass(mark)) {
    marks[at] = marks[at - 1];
    --at;
  }
  marks[at] = mark;
  ++count;
}

constexpr int kLetterCount = 127 + 5;  // 0x80-0xFE and the five toned y in ASCII places

Letter MakeLetter(int byte, char base, char32_t cap, char32_t tone) {
  Letter l;
  l.byte = static_cast<uint8_t>(byte);
  l.base = base;
  if (cap != 0) InsertCanonical(l.marks, l.count, cap);
  if (tone != 0) InsertCanonical(l.marks, l.count, tone);
  return l;
}

std::array<Letter, kLetterCount> BuildLetters() {
  std::array<Letter, kLetterCount> letters{};
  int n = 0;
  int byte = 0x80;
  for (const Vowel& v : kVowels) {
    if (v.cap != 0) letters[n++] = MakeLetter(byte++, v.base, v.cap, 0);
    for (char32_t tone : kTones) letters[n++] = MakeLetter(byte++, v.base, v.cap, tone);
  }
  constexpr int kToneY[5] = {0x60, 0x7B, 0x7C, 0x7D, 0x7E};
  for (int t = 0; t < 5; ++t) letters[n++] = MakeLetter(kToneY[t], 'y', 0, kTones[t]);
  return letters;
}

const std::array<Letter, kLetterCount>& Letters() {
  static const std::array<Letter, kLetterCount> letters = BuildLetters();
  return letters;
}

const Letter* FindByByte(int byte) {
  for (const Letter& l : Letters())
    if (l.byte == byte) return &l;
  return nullptr;
}

const Letter* FindByParts(char base, const char32_t* marks, uint8_t count) {
  for (const Letter& l : Letters()) {
    if (l.base != base || l.count != count) continue;
    bool same = true;
    for (int k = 0; k < count; ++k) same = same && l.marks[k] == marks[k];
    if (same) return &l;
  }
  return nullptr;
}

}  // namespace

bool IsCombiningMark(char32_t ch) {
  return (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x1AB0 && ch <= 0x1AFF) ||
         (ch >= 0x1DC0 && ch <= 0x1DFF) || (ch >= 0x20D0 && ch <= 0x20FF) ||
         (ch >= 0xFE20 && ch <= 0xFE2F);
}

Composed Compose(char32_t base, const char32_t* marks, std::size_t mark_count) {
  const int base_byte = base < 0x20 ? -1 : text::FromUnicode(base);
  if (base_byte < 0) return {-1, Composed::kBadBase};
  if (mark_count == 0) return {base_byte, 0};

  // Start from the base's own parts, so that a precomposed letter can take further marks.
  char parts_base = base < 0x80 ? static_cast<char>(base) : 0;
  char32_t parts[2] = {0, 0};
  uint8_t count = 0;
  if (const Letter* own = FindByByte(base_byte)) {
    parts_base = own->base;
    count = own->count;
    parts[0] = own->marks[0];
    parts[1] = own->marks[1];
  }
  // Every prefix of a valid mark sequence is itself a letter of the code page (each vowel with
  // two marks also exists with either one), so the first mark that leads nowhere is the culprit.
  const Letter* found = nullptr;
  for (std::size_t i = 0; i < mark_count; ++i) {
    if (parts_base == 0 || count == 2 || !IsCombiningMark(marks[i])) return {-1, i};
    InsertCanonical(parts, count, CanonicalMark(marks[i]));
    found = FindByParts(parts_base, parts, count);
    if (!found) return {-1, i};
  }
  return {found->byte, 0};
}

}  // namespace text
