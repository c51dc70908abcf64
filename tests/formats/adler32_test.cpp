// The checksum in 16-byte steps against zlib's own, over lengths around its steps and the
// runs after which its sums are reduced, continuing from checksums of earlier bytes.
#include "formats/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

TEST(Adler32, MatchesZlibForEveryLengthAroundItsStepsAndRuns) {
  std::vector<uint8_t> noise(3 * 5552 + 40), full(noise.size(), 0xFF);
  uint32_t seed = 7;
  for (uint8_t& b : noise) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 33, 5551, 5552, 5553, 5568, 11104, 16695};
  for (const std::vector<uint8_t>* bytes : {&noise, &full}) {
    for (size_t n : lengths) {
      // From a new stream, and continuing a stream whose sums are near the modulus.
      for (uint32_t start : {1u, 0xFFF0FFF0u % 65521u << 16 | 65520u}) {
        SCOPED_TRACE(testing::Message() << "length " << n << ", from " << start
                                        << (bytes == &full ? ", all 0xFF" : ", noise"));
        EXPECT_EQ(formats::Adler32(start, bytes->data(), n),
                  adler32(start, bytes->data(), static_cast<uInt>(n)));
      }
    }
  }
}

}  // namespace
