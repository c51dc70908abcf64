#include "remote/web/png_encode.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace remote::web {
namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Two colour numbers a byte, high nibble first, as PNG wants for bit depth 4.
std::vector<png_byte> PackedImage(const Picture& picture, size_t stride) {
  std::vector<png_byte> packed(stride * static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row =
        &picture.indices[static_cast<size_t>(y) * static_cast<size_t>(picture.width)];
    png_byte* dest = &packed[static_cast<size_t>(y) * stride];
    int x = 0;
    for (; x + 1 < picture.width; x += 2)
      *dest++ = static_cast<png_byte>(((row[x] & 0x0F) << 4) | (row[x + 1] & 0x0F));
    if (x < picture.width) *dest = static_cast<png_byte>((row[x] & 0x0F) << 4);
  }
  return packed;
}

// Holds nothing with a destructor between setjmp and the calls that may jump back to it.
bool WritePng(int width, int height, png_bytepp rows, const png_color* palette, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, NoFlush);
  // The screen changes often and is fetched often: speed matters more than the last byte.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const Picture& picture, std::string* out) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return false;
  const size_t stride = static_cast<size_t>((picture.width + 1) / 2);
  std::vector<png_byte> packed = PackedImage(picture, stride);
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &packed[y * stride];
  png_color palette[16];
  for (size_t i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(picture.rgb[i] >> 16);
    palette[i].green = static_cast<png_byte>(picture.rgb[i] >> 8);
    palette[i].blue = static_cast<png_byte>(picture.rgb[i]);
  }
  std::string encoded;
  if (!WritePng(picture.width, picture.height, rows.data(), palette, &encoded)) return false;
  *out = std::move(encoded);
  return true;
}

}  // namespace remote::web
