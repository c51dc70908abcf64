// Fuzz target for the console font loader: any file fills the table with its first 4096 bytes
// and leaves the rest zero; the adapter shows the table unless it holds no glyph at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/state.h"
#include "font/vtfont.h"
#include "platform/machine.h"

namespace {

// LoadFont looks in the current directory first: each run works in a directory of its own.
bool EnterWorkDirectory() {
  static bool entered = [] {
    char name[] = "/tmp/kovane-fuzz-font-XXXXXX";
    return ::mkdtemp(name) && ::chdir(name) == 0;
  }();
  return entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!EnterWorkDirectory()) return 0;
  FILE* f = std::fopen("VGAFONT.DAT", "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  kovane::g = kovane::State{};
  platform::machine = platform::Machine{};
  kovane::LoadFont(kovane::g.FontTable);
  const size_t used = size < 4096 ? size : 4096;
  if (std::memcmp(kovane::g.FontTable, data, used) != 0) std::abort();
  for (size_t i = used; i < 4096; ++i)
    if (kovane::g.FontTable[i] != 0) std::abort();

  kovane::SetVietFont(kovane::g.FontTable);
  bool any = false;
  for (size_t i = 0; i < used; ++i) any = any || data[i] != 0;
  if (platform::machine.text.builtin_font == any) std::abort();
  return 0;
}
