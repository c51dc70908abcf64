// PNG files of 16 colour indices: what is written reads back, the encoder's kept state leaves
// no trace, and a failure says why.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/png_file.h"

namespace {

std::string TempPath(const char* name) {
  return std::string(KOVANE_BINARY_DIR) + "/png_file_test_" + name;
}

TEST(Png, ReadingSomethingElseFailsAndWritingNowhereSaysWhy) {
  const std::string path = TempPath("not.png");
  { std::ofstream(path) << "hello, not a picture\n"; }
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  EXPECT_FALSE(formats::ReadIndexedPng(path, &w, &h, &indices, rgb));
  EXPECT_FALSE(formats::ReadIndexedPng(TempPath("missing.png"), &w, &h, &indices, rgb));
  std::remove(path.c_str());

  const uint8_t pixels[4] = {0, 1, 2, 3};
  const uint32_t colours[16] = {};
  std::string error;
  EXPECT_FALSE(formats::WriteIndexedPng("/nonexistent-dir/x.png", 2, 2, pixels, colours, &error));
  // The reason alone: the caller names the path once, in its own message.
  EXPECT_EQ(error, std::strerror(ENOENT));
}

TEST(Png, SmallIndexedPictureOfOddWidthRoundTrips) {
  const uint8_t pixels[3 * 2] = {1, 15, 7, 0, 9, 3};
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x010203u * i;
  const std::string path = TempPath("odd.png");
  ASSERT_TRUE(formats::WriteIndexedPng(path, 3, 2, pixels, colours));
  int w = 0, h = 0;
  std::string indices;
  uint32_t rgb[16];
  ASSERT_TRUE(formats::ReadIndexedPng(path, &w, &h, &indices, rgb));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(indices, std::string(reinterpret_cast<const char*>(pixels), 6));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], colours[i]);
  std::remove(path.c_str());
}

// Colour indices with stray high bits, which the file must drop, in a mix of runs and noise.
std::vector<uint8_t> Picture(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < p.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    p[i] =
        (i / 37) % 3 == 0 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>((i / 37) & 15);
  }
  return p;
}

std::string Decoded(const std::vector<uint8_t>& file, int* w, int* h) {
  const std::string path = TempPath("decoded.png");
  {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  std::string indices;
  uint32_t rgb[16];
  if (!formats::ReadIndexedPng(path, w, h, &indices, rgb)) indices = "unreadable";
  std::remove(path.c_str());
  return indices;
}

std::string Masked(const std::vector<uint8_t>& p) {
  std::string s(p.size(), '\0');
  for (size_t i = 0; i < p.size(); ++i) s[i] = static_cast<char>(p[i] & 15);
  return s;
}

// Widths around the packing's eight-pixel steps, and every deflate setting that may be chosen.
TEST(Png, EncodedPicturesDecodeToTheirIndicesAtEveryWidthAndSetting) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x111111u * i;
  const formats::PngDeflate settings[] = {formats::kPngDeflate, {1, 0}, {6, 0}, {9, 3}, {0, 0}};
  for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 641}) {
    for (const formats::PngDeflate& how : settings) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", level " << how.level);
      const std::vector<uint8_t> p = Picture(width, 5, static_cast<uint32_t>(width));
      std::vector<uint8_t> file;
      ASSERT_TRUE(formats::EncodeIndexedPng(width, 5, p.data(), colours, &file, how));
      int w = 0, h = 0;
      EXPECT_EQ(Decoded(file, &w, &h), Masked(p));
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, 5);
    }
  }
  std::vector<uint8_t> file;
  const uint8_t one = 0;
  EXPECT_FALSE(formats::EncodeIndexedPng(0, 1, &one, colours, &file));
  EXPECT_FALSE(formats::EncodeIndexedPng(1, 1, nullptr, colours, &file));
}

// The IDAT chunk's payload of a file with a single one.
std::vector<uint8_t> IdatOf(const std::vector<uint8_t>& file) {
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t length = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 |
                          size_t{file[at + 2]} << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
      return {file.begin() + static_cast<long>(at + 8),
              file.begin() + static_cast<long>(at + 8 + length)};
    at += 12 + length;
  }
  return {};
}

// The stream in IDAT is wrapped by the encoder itself around zlib's raw deflate: it must be
// the stream zlib would have made whole, header and checksum, byte for byte.
TEST(Png, PixelStreamIsTheOneZlibMakesWholeAtEverySetting) {
  uint32_t colours[16] = {};
  const formats::PngDeflate settings[] = {
      formats::kPngDeflate, {1, 0}, {2, 0}, {6, 0}, {9, 0}, {3, 3}, {1, 2}, {-1, 0}};
  const std::vector<uint8_t> p = Picture(641, 97, 5);
  for (const formats::PngDeflate& how : settings) {
    SCOPED_TRACE(testing::Message() << "level " << how.level << ", strategy " << how.strategy);
    std::vector<uint8_t> file;
    ASSERT_TRUE(formats::EncodeIndexedPng(641, 97, p.data(), colours, &file, how));
    const std::vector<uint8_t> stream = IdatOf(file);
    std::vector<uint8_t> rows(97 * (1 + 321));
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, stream.data(), stream.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, how.level, Z_DEFLATED, 15, 8, how.strategy), Z_OK);
    std::vector<uint8_t> whole(deflateBound(&zs, size));
    zs.next_in = rows.data();
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = whole.data();
    zs.avail_out = static_cast<uInt>(whole.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    whole.resize(zs.total_out);
    deflateEnd(&zs);
    EXPECT_EQ(stream, whole);
  }
}

// Each thread keeps its deflate state from one picture to the next: a picture encodes to the
// same bytes whatever came before it, on that thread or beside it on others.
TEST(Png, KeptEncoderStateLeavesNoTraceInTheNextPicture) {
  uint32_t colours[16] = {};
  const std::vector<uint8_t> a = Picture(640, 480, 1), b = Picture(640, 480, 2);
  std::vector<uint8_t> first_a, first_b;
  ASSERT_TRUE(formats::EncodeIndexedPng(640, 480, a.data(), colours, &first_a));
  ASSERT_TRUE(formats::EncodeIndexedPng(640, 480, b.data(), colours, &first_b));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> file;
      for (int i = 0; i < 6; ++i) {
        const bool is_a = (i + t) % 2 == 0;
        if (!formats::EncodeIndexedPng(640, 480, (is_a ? a : b).data(), colours, &file) ||
            file != (is_a ? first_a : first_b))
          ++mismatches[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  int w = 0, h = 0;
  EXPECT_EQ(Decoded(first_a, &w, &h), Masked(a));
}

}  // namespace
