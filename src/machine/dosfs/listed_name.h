// Names that one file gives for another: a news file named in a programme, a programme named
// in a schedule. A relative name is looked for where the board runs (the current folder), as
// stored programmes expect, and when nothing stands there, beside the file that names it, so
// that a programme started by a path (`kovane demo/DEMO.CT`) finds its news files. What is
// found is opened only when its real path lies inside a folder the board was given: the current
// folder, the naming file's folder, or a folder mapped to a drive letter. A symbolic link in
// the content that leads elsewhere (to /etc, to another user's files) is refused.
#pragma once
#include <string>

namespace machine {

enum class ListedNameResult : unsigned char {
  Found,     // path is where to open it
  Missing,   // nothing to open under that name (why: the system's reason)
  LeadsOut,  // what stands there lies outside every folder the board was given
};

struct ListedName {
  ListedNameResult result = ListedNameResult::Missing;
  std::string path;  // with Found: the path to open
  std::string why;   // otherwise: the reason in words, for a message naming the file
};

// Looks for name (a code-page name; its UTF-8 spelling is tried too) as named by list_file.
ListedName FindListedName(const char* name, const std::string& list_file);

// Why the file name (found as OpenFile finds it) cannot be read, in words for a message; one
// that can be read now gives "cannot be read" (it failed a moment ago).
std::string WhyCannotRead(const char* name);

}  // namespace machine
