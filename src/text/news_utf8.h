// News and programme files written in UTF-8 by today's editors, recognised and turned into the
// code page when they are opened, so that everything after the opening sees code-page bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// True when a file's bytes are to be read as UTF-8: they start with the UTF-8 byte order mark,
// or they are well-formed UTF-8 from the first byte to the last and hold at least one
// multi-byte sequence. Plain ASCII is not taken: in the code page @ ^ ` { | } ~ are letters.
bool IsUtf8News(std::string_view bytes);

struct CodePageNews {
  std::string bytes;         // what the layout reads: converted, or the input as it was
  bool converted = false;    // the input was taken for UTF-8
  std::size_t replaced = 0;  // characters the code page cannot hold, each now a '?'
  // Where the first of them stood in the input: lines by LF from 1, columns in characters
  // from 1 (a letter with its combining marks is one); 0 when nothing was replaced.
  std::size_t line = 0, column = 0;
};

// The code-page bytes of a news or programme file. UTF-8 input (NFC or decomposed) is
// converted exactly as `kovane-conv --encode --replace '?'` converts it, malformed sequences
// included (a file that declared UTF-8 with its byte order mark may hold them): one '?' for
// each maximal subpart. Anything else is code page already and comes back unchanged.
CodePageNews NewsToCodePage(std::string_view bytes);
// The same for bytes IsUtf8News already took for UTF-8.
CodePageNews Utf8NewsToCodePage(std::string_view bytes);

// The one line for standard error about a converted file with replacements, without a line
// end; empty when nothing was replaced.
std::string ReplacementReport(std::string_view file_name, const CodePageNews& news);

}  // namespace text
