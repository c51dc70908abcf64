// The converter between news files in the code page and text in UTF-8 or another charset, as one
// call on a whole text so that an error leaves nothing half written.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

enum class Direction {
  Encode,  // UTF-8 (or the charset) to the code page
  Decode,  // the code page to UTF-8 (or the charset)
};

struct Options {
  Direction direction = Direction::Encode;
  std::string charset;         // the other side's charset; empty for UTF-8
  bool replace = false;        // write replacement in place of what cannot be converted
  char32_t replacement = '?';  // must satisfy UsableReplacement
  bool crlf = false;           // turn each lone LF of the output into CR LF
  // Byte 0, which ends a page of a news file as 26 does, carried as U+0000 both ways (an editor
  // of news files must keep it byte for byte); without, it is no character.
  bool nul_page_end = false;
};

struct Outcome {
  bool ok = false;
  std::string output;        // with ok: the converted text
  std::string error;         // with !ok: "line L, column C: what went wrong"
  std::size_t replaced = 0;  // how many characters or bytes were replaced
  // Where the first replacement stands in the input (counted as for errors); 0 with none.
  std::size_t first_replaced_line = 0, first_replaced_column = 0;
};

// Converts input as options say. Lines are counted by LF from 1; columns count characters from
// 1, a combining mark counting with the letter it belongs to.
Outcome Convert(std::string_view input, const Options& options);

// True when ch can stand in for what cannot be converted: a printable character of the code
// page, which every charset we convert to can also hold.
bool UsableReplacement(char32_t ch);

}  // namespace text
