// Canonical composition of Vietnamese letters into code-page bytes: a letter may come precomposed
// (NFC), fully decomposed (NFD), or half and half, with its marks in any order that Unicode's
// canonical equivalence allows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace text {

// True for a combining mark: a character that belongs to the letter before it rather than
// standing on its own (the Combining Diacritical Marks blocks).
bool IsCombiningMark(char32_t ch);

// The outcome of composing one letter.
struct Composed {
  static constexpr std::size_t kBadBase = SIZE_MAX;
  int byte;         // the code-page byte, or -1 when the letter has none
  std::size_t bad;  // with byte -1: index of the first mark that cannot be added, or kBadBase
                    // when the base itself is not in the code page
};

// Composes base followed by mark_count combining marks into one code-page letter.
Composed Compose(char32_t base, const char32_t* marks, std::size_t mark_count);

}  // namespace text
