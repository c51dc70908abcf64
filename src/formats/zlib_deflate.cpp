#include "formats/zlib_deflate.h"

#include <dlfcn.h>

namespace formats {
namespace {

// The library's soname, as the link would have recorded it.
constexpr const char kLibrary[] = "libz.so.1";

template <typename Fn>
bool Find(void* library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(::dlsym(library, name));
  return *fn != nullptr;
}

const ZlibDeflate* Load() {
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static ZlibDeflate z;
  if (Find(library, "deflateInit2_", &z.deflate_init2) && Find(library, "deflate", &z.deflate) &&
      Find(library, "deflateReset", &z.deflate_reset) &&
      Find(library, "deflateEnd", &z.deflate_end) &&
      Find(library, "deflateBound", &z.deflate_bound) && Find(library, "crc32", &z.crc32))
    return &z;  // the library stays loaded for the program's life
  ::dlclose(library);
  return nullptr;
}

}  // namespace

const ZlibDeflate* Zlib() {
  static const ZlibDeflate* const loaded = Load();
  return loaded;
}

}  // namespace formats
