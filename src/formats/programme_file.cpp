// Programme files in the board's text form.
#include "formats/programme_file.h"

namespace formats {

std::vector<std::string> ProgrammeEntries(std::string_view codepage) {
  std::vector<std::string> entries;
  std::string piece;  // the bytes of one read, its line feed included
  for (const char c : codepage) {
    if (c == 26) break;
    if (c == '\r') continue;
    piece += c;
    if (c == '\n' || piece.size() == kProgrammePiece) {
      if (piece.back() == '\n') piece.pop_back();
      entries.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) entries.push_back(std::move(piece));
  return entries;
}

std::string ProgrammeBytes(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) {
    if (&name != &names.front()) bytes += "\r\n";
    bytes += name;
  }
  return bytes;
}

ProgrammeProblem CheckProgramme(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const int line = static_cast<int>(i) + 1;
    if (name.empty()) return {line, "an empty line names no news file"};
    if (name.size() >= kProgrammePiece)
      return {line, "the name is longer than " + std::to_string(kProgrammePiece - 1) +
                        " bytes: the board would read it as two names"};
    for (const char c : name)
      if (c == '\n' || c == '\r' || c == 26 || c == 0)
        return {line, "the name holds a byte that ends a line or the file"};
  }
  // The rules above are what the reader below takes apart; reading the bytes back keeps them
  // honest should either change.
  const std::vector<std::string> read = ProgrammeEntries(ProgrammeBytes(names));
  for (std::size_t i = 0; i < names.size(); ++i)
    if (i >= read.size() || read[i] != names[i])
      return {static_cast<int>(i) + 1, "the board would read another name here"};
  return {};
}

}  // namespace formats
