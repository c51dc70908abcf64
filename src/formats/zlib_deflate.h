// zlib's deflate and CRC, loaded the first time a picture is encoded: a board that never
// writes one (a window's usual run) does not map the library at all.
#pragma once
#include <zlib.h>

namespace formats {

struct ZlibDeflate {
  int (*deflate_init2)(z_streamp, int level, int method, int window_bits, int mem_level,
                       int strategy, const char* version, int stream_size);
  int (*deflate)(z_streamp, int flush);
  int (*deflate_reset)(z_streamp);
  int (*deflate_end)(z_streamp);
  uLong (*deflate_bound)(z_streamp, uLong source_length);
  uLong (*crc32)(uLong crc, const Bytef* bytes, uInt length);
};

// The library's functions, loaded once for the whole program (safe from several threads);
// nullptr when it cannot be loaded.
const ZlibDeflate* Zlib();

}  // namespace formats
