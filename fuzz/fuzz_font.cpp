// Fuzz target for the console font loader: any file fills the table with its first 4096 bytes
// and leaves the rest zero; the adapter shows the table unless it holds no glyph at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/state/state.h"
#include "system/font/vtfont.h"
#include "machine/fonts.h"
#include "machine/machine.h"

namespace {

// LoadFont looks in the current directory first: the file is written into a directory of this
// process's own, which is the current directory only while LoadFont runs, so that libFuzzer's
// relative corpus paths keep working.
struct WorkDirectory {
  std::string path, home;
  bool ok = false;
  WorkDirectory() {
    char name[] = "/tmp/kovane-fuzz-font-XXXXXX";
    char cwd[4096];
    ok = ::mkdtemp(name) && ::getcwd(cwd, sizeof cwd);
    path = name;
    home = ok ? cwd : "";
  }
};

const WorkDirectory& Work() {
  static const WorkDirectory work;
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Work().ok) return 0;
  FILE* f = std::fopen((Work().path + "/VGAFONT.DAT").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  sys::g = sys::State{};
  machine::machine = machine::Machine{};
  if (::chdir(Work().path.c_str()) != 0) return 0;
  sys::LoadFont(sys::g.FontTable);
  if (::chdir(Work().home.c_str()) != 0) std::abort();
  const size_t used = size < 4096 ? size : 4096;
  if (std::memcmp(sys::g.FontTable, data, used) != 0) std::abort();
  for (size_t i = used; i < 4096; ++i)
    if (sys::g.FontTable[i] != 0) std::abort();

  sys::SetVietFont(sys::g.FontTable);
  bool any = false;
  for (size_t i = 0; i < used; ++i) any = any || data[i] != 0;
  // A table with a glyph in it is shown; one without leaves the built-in font in place.
  const uint8_t* shown = any ? sys::g.FontTable : &machine::kFont8x16[0][0];
  if (std::memcmp(machine::machine.text.font, shown, 4096) != 0) std::abort();
  return 0;
}
