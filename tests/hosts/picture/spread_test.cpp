// Colour numbers to window pixels: the vector version gives the plain version's pixels for
// rows of every width and offset at both scales, and neither writes past its blocks.
#include "hosts/picture/spread.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts::picture {
namespace {

constexpr uint32_t kUntouched = 0xDEADBEEFu;

// Colours whose four bytes all differ from each other and from every other colour's, so that
// a byte taken from the wrong pixel or the wrong place in one shows.
uint32_t ColourOf(int i) { return 0x01020304u * static_cast<uint32_t>(i + 1) ^ 0x80402010u; }

TEST(Spread, TheVectorVersionGivesThePlainVersionsPixelsAtEveryWidthAndOffset) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = ColourOf(i);
  // Three rows of bytes with high bits set too (only the low four count).
  constexpr int kPitch = 97;
  std::vector<uint8_t> from(3 * kPitch);
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 37 + i / 7);
  for (int scale = 1; scale <= 2; ++scale) {
    for (int offset = 0; offset < 16; ++offset) {
      for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << scale << ", offset " << offset << ", width " << n);
        const int pitch = n * scale + 5;
        std::vector<uint32_t> plain(static_cast<size_t>(pitch) * 3 * scale + 1, kUntouched);
        std::vector<uint32_t> vector = plain;
        SpreadJob job{from.data() + offset, kPitch, n, 3, scale, colours, plain.data(), pitch};
        ASSERT_TRUE(SpreadWith(SpreadKind::Plain, job));
        job.out = vector.data();
        if (!SpreadWith(SpreadKind::Vector, job)) GTEST_SKIP() << "no SSSE3 on this processor";
        ASSERT_EQ(plain, vector);
        for (int y = 0; y < 3 * scale; ++y)
          for (int x = 0; x < pitch; ++x) {
            const uint32_t got = plain[static_cast<size_t>(y) * pitch + x];
            if (x >= n * scale) {
              ASSERT_EQ(got, kUntouched) << "written beside the blocks at " << x << ", " << y;
            } else {
              ASSERT_EQ(got, colours[from[offset + (y / scale) * kPitch + x / scale] & 15])
                  << "at " << x << ", " << y;
            }
          }
        EXPECT_EQ(plain.back(), kUntouched);
      }
    }
  }
}

}  // namespace
}  // namespace hosts::picture
