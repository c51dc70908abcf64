// Build-time tool: the part of an X Compose table that can end in a character of the code page.
// Xlib parses the whole table of the locale (some 5,700 sequences for en_US.UTF-8) when the
// window's input method opens; the board keeps only characters its code page holds, so the
// window host points Xlib at this smaller table instead (or composes from it itself), keeping
// every dead key and Compose-key sequence that can produce one of them.
// With --keysyms it writes instead the legacy keysyms (below the Unicode keysyms, outside
// Latin-1) of the code page's letters, from the "U+XXXX" comments of X's keysymdef.h, as C++
// initialisers {keysym, character}: the window's keyboard types them without Xlib's input
// method.
// Usage: kovane-composegen SOURCE_COMPOSE OUTPUT
//        kovane-composegen --keysyms KEYSYMDEF_H OUTPUT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "text/codepage.h"

namespace {

// The result of a sequence line: the first "..." after the colon, escapes undone. False for a
// line that is not a sequence (comments, include lines, blank lines).
bool ResultOf(const std::string& line, std::string* result) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] != '<') return false;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const size_t open = line.find('"', colon);
  if (open == std::string::npos) return false;
  result->clear();
  for (size_t i = open + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return true;
    if (c == '\\') {
      if (++i == line.size()) return false;
      c = line[i];
      if (c != '\\' && c != '"') return false;  // octal, hex, \n: never a code-page letter here
    }
    result->push_back(c);
  }
  return false;
}

bool InCodePage(unsigned long ch) {
  const int byte = text::FromUnicode(static_cast<char32_t>(ch));
  return byte >= 0x20 && byte != 0x7F;
}

bool OneCodePageCharacter(const std::string& utf8) {
  char32_t ch = 0;
  const int used = text::DecodeUtf8(utf8.data(), utf8.size(), &ch);
  return used > 0 && static_cast<size_t>(used) == utf8.size() && InCodePage(ch);
}

void WriteComposeTable(std::istream& in, const char* source, std::ostream& out) {
  out << "# The sequences of " << source
      << " that end in a character of the board's code page\n# (made by kovane-composegen).\n";
  std::string line, result;
  while (std::getline(in, line))
    if (ResultOf(line, &result) && OneCodePageCharacter(result)) out << line << '\n';
}

// "#define XK_Abreve 0x01c3 /* U+0102 LATIN CAPITAL LETTER A WITH BREVE */". A comment in
// parentheses marks a mapping keysymdef.h itself calls doubtful; those are left out, as are
// Latin-1 (the keysym is the character) and the Unicode keysyms (0x01000000 + the character).
void WriteLegacyKeysyms(std::istream& in, const char* source, std::ostream& out) {
  out << "// The legacy keysyms of the code page's letters, from " << source
      << "\n// (made by kovane-composegen --keysyms).\n";
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string define, name, value, open, unicode;
    if (!(words >> define >> name >> value >> open >> unicode)) continue;
    if (define != "#define" || name.rfind("XK_", 0) != 0 || open != "/*") continue;
    if (unicode.rfind("U+", 0) != 0) continue;
    const unsigned long keysym = std::strtoul(value.c_str(), nullptr, 16);
    const unsigned long ch = std::strtoul(unicode.c_str() + 2, nullptr, 16);
    if (keysym <= 0xFF || keysym >= 0x01000000 || !InCodePage(ch)) continue;
    out << "{0x" << std::hex << keysym << ", 0x" << ch << std::dec << "},  // " << name << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool keysyms = argc == 4 && std::string(argv[1]) == "--keysyms";
  if (argc != 3 && !keysyms) {
    std::cerr << "usage: kovane-composegen SOURCE_COMPOSE OUTPUT\n"
                 "       kovane-composegen --keysyms KEYSYMDEF_H OUTPUT\n";
    return 2;
  }
  const char* source = argv[argc - 2];
  const char* output = argv[argc - 1];
  std::ifstream in(source);
  if (!in) {
    std::cerr << "kovane-composegen: cannot read " << source << "\n";
    return 1;
  }
  const std::string temp = std::string(output) + ".tmp";
  std::ofstream out(temp);
  if (keysyms)
    WriteLegacyKeysyms(in, source, out);
  else
    WriteComposeTable(in, source, out);
  out.close();
  if (!out || std::rename(temp.c_str(), output) != 0) {
    std::cerr << "kovane-composegen: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
