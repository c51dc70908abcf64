// Fuzz target for the programme reader: the pieces the text stream yields are the file's bytes
// (turned into the code page first when the file is UTF-8) before its first byte 26, carriage
// returns dropped, cut as fgets cuts them; the end-of-file indicator is set exactly when the
// end was met.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/dosfs/textstream.h"
#include "text/news_utf8.h"

#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the buffer size, the rest is the file.
  const int n = data[0] % 120 + 1;
  FILE* f = std::fopen(ScratchFile().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  const text::CodePageNews file =
      text::NewsToCodePage({reinterpret_cast<const char*>(data) + 1, size - 1});
  std::string expected;
  for (size_t i = 0; i < file.bytes.size() && file.bytes[i] != 26; ++i)
    if (file.bytes[i] != '\r') expected += file.bytes[i];

  machine::TextStream* s = machine::OpenText(ScratchFile().c_str());
  if (!s) std::abort();
  // A NUL of the file hides the rest of its piece from a C string: such files are only read.
  const bool checkable = n > 1 && expected.find('\0') == std::string::npos;
  for (int pass = 0; pass < 2; ++pass) {  // after a rewind the same pieces come again
    std::string got;
    std::vector<char> buffer(static_cast<size_t>(n) + 1, '\x7f');
    for (size_t calls = 0; calls <= expected.size() + 1; ++calls) {
      const char* piece = machine::TextGets(buffer.data(), n, s);
      if (buffer[static_cast<size_t>(n)] != '\x7f') std::abort();  // nothing past the buffer
      if (!piece || !checkable) break;
      const size_t len = std::strlen(piece);
      const char* nl = static_cast<const char*>(std::memchr(piece, '\n', len));
      if (len == 0 || len > static_cast<size_t>(n - 1) || (nl && nl != piece + len - 1))
        std::abort();
      got.append(piece, len);
    }
    if (checkable && (got != expected || !machine::TextEof(s))) std::abort();
    machine::TextRewind(s);
  }
  machine::CloseText(s);
  return 0;
}
