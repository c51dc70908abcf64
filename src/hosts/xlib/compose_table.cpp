#include "hosts/xlib/compose_table.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/module_loader.h"

namespace hosts::xlib {
namespace {

constexpr const char kTableName[] = "kovane-compose";

// The locale the program runs in, as setlocale(LC_CTYPE, "") would pick it from the
// environment: the first of LC_ALL, LC_CTYPE, LANG that is set and not empty.
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string v(value);
    for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return false;
}

bool UserHasOwnTable() {
  if (std::getenv("XCOMPOSEFILE")) return true;
  const char* home = std::getenv("HOME");
  return home && *home && ::access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0;
}

}  // namespace

std::string PreferOwnComposeTable() {
  if (UserHasOwnTable() || !LocaleIsUtf8()) return {};
  // The table is built and installed beside this module.
  std::string path =
      ModuleDirectoryOf(reinterpret_cast<const void*>(&PreferOwnComposeTable)) + "/" + kTableName;
  // Set before any thread of ours starts (the window is opened first), so setenv is safe.
  if (::access(path.c_str(), R_OK) != 0 || ::setenv("XCOMPOSEFILE", path.c_str(), 1) != 0)
    return {};
  return path;
}

bool NamesInputMethod(const char* modifiers) {
  if (!modifiers) return false;
  const std::string m(modifiers);
  const size_t at = m.find("@im=");
  if (at == std::string::npos) return false;
  const size_t from = at + 4;
  const std::string name = m.substr(from, m.find('@', from) - from);
  return !name.empty() && name != "none";
}

}  // namespace hosts::xlib
