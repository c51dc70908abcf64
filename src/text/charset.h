// Other charsets through the C library's iconv: news texts arrive in VISCII, TCVN or Windows'
// CP1258 as well as in UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// True when iconv can convert between the charset and UTF-8 both ways.
bool CharsetKnown(const std::string& name);

// True when name means UTF-8 itself, so that no conversion is needed.
bool IsUtf8Name(const std::string& name);

// The outcome of a recoding: the text, or the byte offset in the input where it failed.
struct Recoded {
  bool ok = false;
  std::string text;
  std::size_t bad_offset = 0;  // with !ok: where the input could not be converted
};

// Converts all of input from charset `from` to charset `to`. Invalid or unconvertible input
// stops the conversion; text then holds what was converted before it.
Recoded Recode(std::string_view input, const std::string& from, const std::string& to);

}  // namespace text
