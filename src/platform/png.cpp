// Screenshots: indexed 16-colour PNG files, written and read with libpng.
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// What libpng's error callback leaves behind before it jumps back.
struct PngContext {
  char message[200] = "";
};

void OnError(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", msg);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// The libpng part of writing, apart so that no C++ object with a destructor lives in the frame
// that setjmp returns to twice. Rows are prepared by the caller.
bool WriteRows(std::FILE* f, int width, int height, png_bytepp rows, const png_color* plte,
               PngContext* ctx) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, ctx, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, plte, 16);
  // Screens are long runs of one colour: deflate level 3 without row filters makes files as
  // small as the defaults do (measured on rendered pages) in half the time.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, rows);  // rows come packed, two pixels a byte
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct ReadResult {
  png_uint_32 width = 0, height = 0;
  int colours = 0;
  png_color plte[256];
};

// Reads the header and palette, then the rows into `pixels` (one byte per index) through
// `alloc`, called once with the size. False for a file that is no indexed PNG.
template <typename Alloc>
bool ReadRows(std::FILE* f, ReadResult* out, Alloc alloc, PngContext* ctx) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx, OnError, OnWarning);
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
    std::snprintf(ctx->message, sizeof ctx->message, "not an indexed PNG");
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

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                     const uint32_t rgb[16], std::string* error) {
  if (width <= 0 || height <= 0 || !indices) {
    SetError(error, "empty picture");
    return false;
  }
  // Bit depth 4: two pixels a byte, the left one in the high nibble; only 16 colours exist.
  // The buffers are kept from one picture to the next: a screen's worth is above malloc's mmap
  // threshold, and mapping it afresh for every page costs more in page faults than the packing.
  const size_t stride = (static_cast<size_t>(width) + 1) / 2;
  static thread_local std::vector<uint8_t> buffer;
  static thread_local std::vector<png_bytep> rows;
  buffer.assign(stride * static_cast<size_t>(height), 0);
  rows.assign(static_cast<size_t>(height), nullptr);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = indices + static_cast<size_t>(y) * width;
    uint8_t* out = &buffer[static_cast<size_t>(y) * stride];
    for (int x = 0; x + 1 < width; x += 2) *out++ = static_cast<uint8_t>(((in[x] & 15) << 4) | (in[x + 1] & 15));
    if (width & 1) *out = static_cast<uint8_t>((in[width - 1] & 15) << 4);
    rows[static_cast<size_t>(y)] = &buffer[static_cast<size_t>(y) * stride];
  }
  png_color plte[16];
  for (int i = 0; i < 16; ++i) {
    plte[i].red = static_cast<png_byte>(rgb[i] >> 16);
    plte[i].green = static_cast<png_byte>(rgb[i] >> 8);
    plte[i].blue = static_cast<png_byte>(rgb[i]);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    SetError(error, std::strerror(errno));
    return false;
  }
  PngContext ctx;
  bool ok = WriteRows(f, width, height, rows.data(), plte, &ctx);
  if (std::fclose(f) != 0 && ok) {
    SetError(error, std::strerror(errno));
    return false;
  }
  if (!ok) {
    SetError(error, (ctx.message[0] ? ctx.message : "cannot write PNG"));
    std::remove(path.c_str());  // leave no half-written picture behind
  }
  return ok;
}

bool WriteGraphicsPng(const std::string& path, const Framebuffer& fb, std::string* error) {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = HardwareRgb(fb.palette.colors[i]);
  return WriteIndexedPng(path, kScreenWidth, kScreenHeight, &fb.pixels[0][0], rgb, error);
}

bool ReadIndexedPng(const std::string& path, int* width, int* height, std::string* indices,
                    uint32_t rgb[16]) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  ReadResult result;
  PngContext ctx;
  std::string pixels;
  std::vector<png_bytep> rows;
  bool ok = ReadRows(f, &result, [&](png_uint_32 w, png_uint_32 h) {
    pixels.assign(static_cast<size_t>(w) * h, '\0');
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&pixels[static_cast<size_t>(y) * w]);
    return rows.data();
  }, &ctx);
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

}  // namespace platform
