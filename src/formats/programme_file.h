// A programme file as the board reads it: in the system's text form (carriage returns dropped
// wherever they stand, a byte 26 ends the file), one news-file name a line, each line taken in
// pieces of at most kProgrammePiece bytes with its line feed, so that a longer line reads as
// more than one name. The run loop reads the file a piece at a time; the consoles that write a
// programme read their bytes back through here before they are written.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The bytes of one read, line feed included: a name has at most kProgrammePiece - 1 bytes.
constexpr std::size_t kProgrammePiece = 79;

// The names the board reads from a programme's code-page bytes, in order; an empty line is an
// empty name (the run skips it).
std::vector<std::string> ProgrammeEntries(std::string_view codepage);

// The bytes a console writes for a list of names: CR LF between them and none after the last,
// so that the board goes round the programme without stopping.
std::string ProgrammeBytes(const std::vector<std::string>& names);

// Why the board would not read names back from their programme bytes as they were meant (a
// name too long for one read, a byte that ends a line or the file, an empty name), as
// "line N: reason"; empty when it would.
struct ProgrammeProblem {
  int line = 0;  // 0: none
  std::string reason;
};
ProgrammeProblem CheckProgramme(const std::vector<std::string>& names);

}  // namespace formats
