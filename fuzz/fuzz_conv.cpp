// Fuzzes the news-text converter: any bytes in either direction, and the round trips it promises.
// The converter's sources are compiled in here, as the fuzz targets link the system library only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/charset.cpp"
#include "text/compose.cpp"
#include "text/convert.cpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The first byte picks the options: bit 0 the direction, bits 1-2 the charset, bit 3 --replace,
// bit 4 --crlf.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kCharsets[] = {"", "VISCII", "CP1258", "TCVN5712-1"};
  text::Options o;
  o.direction = (data[0] & 1) ? text::Direction::Decode : text::Direction::Encode;
  o.charset = kCharsets[(data[0] >> 1) & 3];
  o.replace = (data[0] & 8) != 0;
  o.crlf = (data[0] & 16) != 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const text::Outcome r = text::Convert(input, o);
  Require(r.ok || (!r.error.empty() && r.output.empty()));
  if (!r.ok || !o.charset.empty()) return 0;

  text::Options back;
  back.direction =
      o.direction == text::Direction::Encode ? text::Direction::Decode : text::Direction::Encode;
  const text::Outcome b = text::Convert(r.output, back);
  // What was encoded decodes; decoded text encodes back to the very bytes it came from.
  Require(b.ok);
  if (o.direction == text::Direction::Decode && !o.replace && !o.crlf) Require(b.output == input);
  return 0;
}
