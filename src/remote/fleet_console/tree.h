// Whole copies of a content folder, and their comparison.
#pragma once
#include <string>

namespace remote::fleet_console {

// Copies the folder from into to (which must not exist yet): its folders, its regular files
// and the links that stay within it (as links); a link that leads out of from, and any other
// kind of file, is left out (a draft must never make the console read or publish a file of
// the machine). False with the reason and errno on a failure (to is then half made: the caller
// removes it).
// `skip` names a file of from's top that is left out too (empty: none).
bool CopyTree(const std::string& from, const std::string& to, std::string* error, int* error_number,
              const std::string& skip = {});

// True when both folders hold the same names, each of the same kind, files with the same bytes
// and links with the same text, `skip` at their tops left out. Unreadable counts as different.
bool SameTree(const std::string& a, const std::string& b, const std::string& skip = {});

// Removes a folder and all it holds; true when nothing is left of it.
bool RemoveTree(const std::string& path);

}  // namespace remote::fleet_console
