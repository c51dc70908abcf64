// The console font: read from "VGAFONT.DAT", loaded into the adapter and taken out again.
#include "system/font/vtfont.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/conio/console.h"
#include "machine/dosfs/files.h"
#include "machine/program_path.h"

#ifndef KOVANE_DATADIR
#define KOVANE_DATADIR "/usr/local/share/kovane"
#endif

namespace sys {
namespace {

const char ScrFontFile[12] = "VGAFONT.DAT";

// The font file: in the current directory first, as the program always looked for it, then
// beside the program (a build tree), in the data directory of an installation moved elsewhere
// (BIN/../share/kovane), and in the installed data directory, so that the console font is
// found wherever the operator starts KOVANE from. Directories, devices and files that will not
// open count as not found.
FILE* OpenFontFile() {
  if (FILE* f = machine::OpenFile(ScrFontFile, "rb", /*regular_only=*/true)) return f;
  const std::string program = machine::ProgramDirectory();
  if (!program.empty()) {
    const std::string beside = program + "/";
    if (FILE* f = machine::OpenFile((beside + ScrFontFile).c_str(), "rb", true)) return f;
    const std::string moved = beside + "../share/kovane/" + ScrFontFile;
    if (FILE* f = machine::OpenFile(moved.c_str(), "rb", true)) return f;
  }
  return machine::OpenFile((std::string(KOVANE_DATADIR) + "/" + ScrFontFile).c_str(), "rb", true);
}

bool HoldsAnyGlyph(const uint8_t* table) {
  for (int i = 0; i < FONTSIZE; ++i)
    if (table[i] != 0) return true;
  return false;
}

}  // namespace

void LoadFont(uint8_t* table) {
  FILE* FontFile = OpenFontFile();
  if (!FontFile) {
    std::puts("Can't read font file");
    return;
  }
  // A short file fills the beginning; the rest keeps what it held.
  (void)std::fread(table, 1, FONTSIZE, FontFile);
  std::fclose(FontFile);
}

void SetVietFont(const uint8_t* table) {
  // An all-blank table would make every console character invisible, which is never what the
  // operator wants: without glyphs (no font file, or an empty one) the console goes on with the
  // built-in font.
  if (!HoldsAnyGlyph(table)) {
    dos::loadbuiltinfont();
    return;
  }
  dos::loaduserfont(table);
}

void ResetFont() { dos::loadbuiltinfont(); }

}  // namespace sys
