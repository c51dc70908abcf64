// Fuzz target for the settings reader: any file either applies a usable record from its first
// six bytes or changes nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/console/settings.h"
#include "system/state/state.h"
#include "machine/graphics/framebuffer.h"
#include "machine/machine.h"

#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ScratchFile().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  // Both globals start afresh for each input; otherwise settings applied from an earlier file
  // would still be there when a refused one is checked against the start-up values.
  sys::g = sys::StartUpState();
  machine::machine = machine::Machine{};
  sys::State& g = sys::g;
  std::string name = ScratchFile();
  const int16_t applied = sys::GetDacTinh(name.data());

  if (size < 6) {
    if (applied != 0) std::abort();
  } else {
    // Decoding then encoding must give back the same six bytes, so no bit of the record is lost.
    // Bytes from the seventh on play no part in the expected result.
    const sys::SettingsRecord r = sys::DecodeSettings(data);
    uint8_t again[6];
    sys::EncodeSettings(r, again);
    if (std::memcmp(again, data, 6) != 0) std::abort();
    if (applied != (sys::SettingsUsable(r) ? 1 : 0)) std::abort();
  }
  if (applied) {
    // The colour ranges are tested first because the next check uses both colours as palette
    // indices.
    if (g.CharSize < 1 || g.CharSize > 8 || g.FGColor > 15 || g.BGColor > 15) std::abort();
    if (g.FGpalcol != g.CurPalette.colors[g.FGColor] ||
        g.BGpalcol != g.CurPalette.colors[g.BGColor])
      std::abort();
  } else if (g.CharSize != 4 || g.iDelay != 35 || g.FGColor != 15 || g.BGColor != 0) {
    // A refused file must leave magnification 4, delay 35 and colours 15 on 0.
    std::abort();
  }
  return 0;
}
