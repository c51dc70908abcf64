// Build-time tool: the part of an X Compose table that can end in a character of the code page.
// Xlib parses the whole table of the locale (some 5,700 sequences for en_US.UTF-8) when the
// window's input method opens; the board keeps only characters its code page holds, so the
// window host points Xlib at this smaller table instead, keeping every dead key and Compose-key
// sequence that can produce one of them.
// Usage: kovane-composegen SOURCE_COMPOSE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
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

bool OneCodePageCharacter(const std::string& utf8) {
  char32_t ch = 0;
  const int used = text::DecodeUtf8(utf8.data(), utf8.size(), &ch);
  if (used <= 0 || static_cast<size_t>(used) != utf8.size()) return false;
  const int byte = text::FromUnicode(ch);
  return byte >= 0x20 && byte != 0x7F;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kovane-composegen SOURCE_COMPOSE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "kovane-composegen: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string temp = std::string(argv[2]) + ".tmp";
  std::ofstream out(temp);
  out << "# The sequences of " << argv[1]
      << " that end in a character of the board's code page\n# (made by kovane-composegen).\n";
  std::string line, result;
  while (std::getline(in, line))
    if (ResultOf(line, &result) && OneCodePageCharacter(result)) out << line << '\n';
  out.close();
  if (!out || std::rename(temp.c_str(), argv[2]) != 0) {
    std::cerr << "kovane-composegen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
