// Indexed PNG files read back with libpng, for the tests and golden comparisons. Apart from
// the writer so that the programs, which only write pictures, link neither libpng nor the
// math library it brings.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/png_file.h"

namespace formats {

namespace {

// A file libpng cannot read is no indexed PNG: back to the setjmp, no message.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

struct ReadResult {
  png_uint_32 width = 0, height = 0;
  int colours = 0;
  png_color plte[256];
};

// Reads the header and palette, then the rows into `pixels` (one byte per index) through
// `alloc`, called once with the size. False for a file that is no indexed PNG.
template <typename Alloc>
bool ReadRows(std::FILE* f, ReadResult* out, Alloc alloc) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &out->width, &out->height, &depth, &type, nullptr, nullptr, nullptr);
  png_colorp plte = nullptr;
  if (type != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png, info, &plte, &out->colours) ||
      out->width == 0 || out->height == 0 || out->width > 1u << 14 || out->height > 1u << 14) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  std::memcpy(out->plte, plte, sizeof(png_color) * static_cast<size_t>(out->colours));
  png_set_packing(png);
  png_read_update_info(png, info);
  png_bytepp rows = alloc(out->width, out->height);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadIndexedPng(const std::string& path, int* width, int* height, std::string* indices,
                    uint32_t rgb[16]) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  ReadResult result;
  std::string pixels;
  std::vector<png_bytep> rows;
  bool ok = ReadRows(f, &result, [&](png_uint_32 w, png_uint_32 h) {
    pixels.assign(static_cast<size_t>(w) * h, '\0');
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
      rows[y] = reinterpret_cast<png_bytep>(&pixels[static_cast<size_t>(y) * w]);
    return rows.data();
  });
  std::fclose(f);
  if (!ok) return false;
  if (width) *width = static_cast<int>(result.width);
  if (height) *height = static_cast<int>(result.height);
  if (indices) *indices = std::move(pixels);
  if (rgb) {
    for (int i = 0; i < 16; ++i) {
      const png_color c = i < result.colours ? result.plte[i] : png_color{0, 0, 0};
      rgb[i] = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    }
  }
  return true;
}

}  // namespace formats
