// Indexed 16-colour PNG files, written with zlib (png_read.cpp reads them back).
#include "formats/png_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/adler32.h"
#include "formats/zlib_deflate.h"

namespace formats {

namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Appends a chunk whose data already stands at out[at, end) after room left for its length
// and type.
void CloseChunk(const ZlibDeflate& z, std::vector<uint8_t>& out, size_t at, const char type[4]) {
  const uint32_t length = static_cast<uint32_t>(out.size() - at - 8);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  std::memcpy(&out[at + 4], type, 4);
  PutBig32(out, static_cast<uint32_t>(z.crc32(0, &out[at + 4], length + 4)));
}

size_t OpenChunk(std::vector<uint8_t>& out) {
  const size_t at = out.size();
  out.resize(at + 8);
  return at;
}

// Two pixels a byte, the left one in the high nibble; only 16 colours exist.
void PackRow(const uint8_t* in, int width, uint8_t* out) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight pixels at a time: each 16-bit lane of pixels (a, b) becomes a << 4 | b in its
    // low byte, and the four low bytes are gathered.
    constexpr uint64_t kLow = 0x000F000F000F000Full;
    for (; x + 8 <= width; x += 8, out += 4) {
      uint64_t v;
      std::memcpy(&v, in + x, 8);
      uint64_t u = ((v & kLow) << 4) | ((v >> 8) & kLow);
      u = (u | (u >> 8)) & 0x0000FFFF0000FFFFull;
      u = (u | (u >> 16)) & 0xFFFFFFFFull;
      const uint32_t packed = static_cast<uint32_t>(u);
      std::memcpy(out, &packed, 4);
    }
  }
  for (; x + 1 < width; x += 2)
    *out++ = static_cast<uint8_t>(((in[x] & 15) << 4) | (in[x + 1] & 15));
  if (width & 1) *out = static_cast<uint8_t>((in[width - 1] & 15) << 4);
}

constexpr int kWindowBits = 15;

// The two bytes zlib puts before a stream it deflates at how's level and strategy: method
// and window, the level's class, and the check that makes them a multiple of 31.
uint16_t ZlibHeader(const PngDeflate& how) {
  const int level = how.level == Z_DEFAULT_COMPRESSION ? 6 : how.level;
  const unsigned level_class = how.strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0
                               : level < 6                                 ? 1
                               : level == 6                                ? 2
                                                                           : 3;
  unsigned header = (Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8 | level_class << 6;
  header += 31 - header % 31;
  return static_cast<uint16_t>(header);
}

// One thread's encoder. The deflate state is made once and reset for every picture: made
// afresh, its half a megabyte of tables is mapped and faulted in again each time, which
// costs more than compressing a screen.
class Encoder {
 public:
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  Encoder() = default;
  ~Encoder() {
    if (ready_) z_->deflate_end(&zs_);
  }

  // The whole file of an indexed picture at bit depth 4, in out. False only when zlib fails
  // or cannot be loaded.
  bool Encode(int width, int height, const uint8_t* indices, const uint32_t rgb[16],
              const PngDeflate& how, std::vector<uint8_t>& out) {
    if (!z_ || !Prepare(how)) return false;
    const size_t stride = (static_cast<size_t>(width) + 1) / 2;
    raw_.resize((stride + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      uint8_t* row = &raw_[static_cast<size_t>(y) * (stride + 1)];
      row[0] = 0;  // no filter: the screens are runs of one colour, which filters only break
      PackRow(indices + static_cast<size_t>(y) * width, width, row + 1);
    }
    out.clear();
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    size_t at = OpenChunk(out);
    PutBig32(out, static_cast<uint32_t>(width));
    PutBig32(out, static_cast<uint32_t>(height));
    const uint8_t kHeaderTail[5] = {4, 3, 0, 0,
                                    0};  // depth 4, palette, deflate, no filter, no interlace
    out.insert(out.end(), kHeaderTail, kHeaderTail + 5);
    CloseChunk(*z_, out, at, "IHDR");
    at = OpenChunk(out);
    for (int i = 0; i < 16; ++i) {
      const uint8_t c[3] = {static_cast<uint8_t>(rgb[i] >> 16), static_cast<uint8_t>(rgb[i] >> 8),
                            static_cast<uint8_t>(rgb[i])};
      out.insert(out.end(), c, c + 3);
    }
    CloseChunk(*z_, out, at, "PLTE");
    at = OpenChunk(out);
    if (!Deflate(out)) return false;
    CloseChunk(*z_, out, at, "IDAT");
    CloseChunk(*z_, out, OpenChunk(out), "IEND");
    return true;
  }

 private:
  bool Prepare(const PngDeflate& how) {
    if (ready_ && how.level == how_.level && how.strategy == how_.strategy)
      return z_->deflate_reset(&zs_) == Z_OK;
    if (ready_) z_->deflate_end(&zs_);
    zs_ = z_stream{};
    // A raw stream: the zlib wrapper around it is written here (ZlibHeader, Adler32), with
    // the checksum in 16-byte steps instead of zlib's byte by byte.
    ready_ = z_->deflate_init2(&zs_, how.level, Z_DEFLATED, -kWindowBits, 8, how.strategy,
                               ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) == Z_OK;
    how_ = how;
    return ready_;
  }

  bool Deflate(std::vector<uint8_t>& out) {
    const uint16_t header = ZlibHeader(how_);
    out.push_back(static_cast<uint8_t>(header >> 8));
    out.push_back(static_cast<uint8_t>(header));
    const size_t start = out.size();
    const uLong bound = z_->deflate_bound(&zs_, static_cast<uLong>(raw_.size()));
    out.resize(start + bound);
    zs_.next_in = raw_.data();
    zs_.avail_in = static_cast<uInt>(raw_.size());
    zs_.next_out = &out[start];
    zs_.avail_out = static_cast<uInt>(bound);
    const int rc = z_->deflate(&zs_, Z_FINISH);
    out.resize(start + (bound - zs_.avail_out));
    PutBig32(out, Adler32(1, raw_.data(), raw_.size()));
    return rc == Z_STREAM_END;
  }

  const ZlibDeflate* z_ = Zlib();
  z_stream zs_{};
  bool ready_ = false;
  PngDeflate how_{};
  std::vector<uint8_t> raw_;
};

}  // namespace

bool EncodeIndexedPng(int width, int height, const uint8_t* indices, const uint32_t rgb[16],
                      std::vector<uint8_t>* file, const PngDeflate& how) {
  if (width <= 0 || height <= 0 || width > 1 << 14 || height > 1 << 14 || !indices || !file)
    return false;
  // One per thread, kept for the thread's life: encoding is what the page renderer's threads
  // do side by side.
  static thread_local Encoder encoder;
  return encoder.Encode(width, height, indices, rgb, how, *file);
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                     const uint32_t rgb[16], std::string* error) {
  if (width <= 0 || height <= 0 || !indices) {
    SetError(error, "empty picture");
    return false;
  }
  static thread_local std::vector<uint8_t> file;
  if (!EncodeIndexedPng(width, height, indices, rgb, &file)) {
    SetError(error, "cannot encode the picture");
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    SetError(error, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) {
    SetError(error, std::strerror(written ? errno : write_errno));
    std::remove(path.c_str());  // leave no half-written picture behind
    return false;
  }
  return true;
}

}  // namespace formats
