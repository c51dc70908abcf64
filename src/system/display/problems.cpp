// The board's problem: noted by the run and the programme's opening, said once, kept for the
// status record.
#include "system/display/problems.h"

#include <cstdio>
#include <set>

#include "machine/dosfs/news_file.h"

namespace sys {
namespace {

// A programme of thousands of missing names is summed up after this many.
constexpr size_t kMostNamed = 10;
// Refused names already said; a programme that names ever new ones starts the list afresh.
constexpr size_t kMostRefusalsKept = 1024;

struct Problems {
  bool whole = false;                 // the pass started at the programme's first entry
  size_t opened = 0;                  // entries of the pass that opened
  std::vector<std::string> unopened;  // "PROG: NAME: why" of the pass, at most kMostNamed
  size_t unopened_count = 0;
  std::string programme;             // the programme file of the pass
  bool programme_problem = false;    // the problem is a programme that cannot be opened
  std::vector<std::string> problem;  // in force
  std::vector<std::string> said;     // the last problem said on standard error
  std::set<std::string> refused;     // refused names said
};
Problems p;

std::string Utf8(const std::string& codepage) { return machine::Utf8Spelling(codepage.c_str()); }

void Hold(std::vector<std::string> problem, bool of_programme) {
  p.problem = std::move(problem);
  p.programme_problem = of_programme;
  if (p.problem == p.said) return;
  for (const std::string& line : p.problem) std::fprintf(stderr, "kovane: %s\n", line.c_str());
  p.said = p.problem;
}

}  // namespace

void BeginPass(bool whole) {
  p.whole = whole;
  p.opened = 0;
  p.unopened.clear();
  p.unopened_count = 0;
}

void NoteNewsEntry(const char* programme, const char* name, const machine::ListedName& found) {
  if (found.result == machine::ListedNameResult::Found) {
    ++p.opened;
    return;
  }
  const std::string line = Utf8(programme) + ": " + Utf8(name) + ": " + found.why;
  p.programme = programme;
  if (found.result == machine::ListedNameResult::LeadsOut) {
    if (p.refused.size() >= kMostRefusalsKept) p.refused.clear();
    if (p.refused.insert(line).second)
      std::fprintf(stderr, "kovane: %s; it is not shown\n", line.c_str());
  }
  if (++p.unopened_count <= kMostNamed) p.unopened.push_back(line);
}

void EndPass() {
  const bool tried = p.opened > 0 || p.unopened_count > 0;
  if (tried && p.whole) {
    if (p.opened > 0) {
      p.problem.clear();
      p.said.clear();
    } else {
      std::vector<std::string> lines = p.unopened;
      if (p.unopened_count > kMostNamed)
        lines.push_back(Utf8(p.programme) + ": and " +
                        std::to_string(p.unopened_count - kMostNamed) +
                        " more news files that cannot be opened");
      Hold(std::move(lines), false);
    }
  }
  BeginPass(true);
}

void NoteProgrammeUnopened(const std::string& name, const std::string& named_by,
                           const std::string& why) {
  std::string line = Utf8(name) + ": " + why;
  if (!named_by.empty()) line = named_by + ": " + line;
  Hold({line}, true);
}

void NoteProgrammeOpened() {
  if (p.programme_problem) p.problem.clear();
  p.programme_problem = false;
}

const std::vector<std::string>& BoardProblem() { return p.problem; }
void ForgetBoardProblem() { p = Problems{}; }

}  // namespace sys
