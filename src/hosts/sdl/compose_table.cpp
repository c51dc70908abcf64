#include "hosts/sdl/compose_table.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::sdlcompose {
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

// kovane-compose beside this module, wherever the module was loaded from.
std::string TablePath() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&PreferOwnComposeTable), &info) || !info.dli_fname)
    return {};
  const std::string module = info.dli_fname;
  const size_t slash = module.rfind('/');
  return (slash == std::string::npos ? std::string(".") : module.substr(0, slash)) + "/" +
         kTableName;
}

}  // namespace

void PreferOwnComposeTable() {
  if (UserHasOwnTable() || !LocaleIsUtf8()) return;
  const std::string path = TablePath();
  // Set before any thread of ours starts (the window is opened first), so setenv is safe.
  if (!path.empty() && ::access(path.c_str(), R_OK) == 0) ::setenv("XCOMPOSEFILE", path.c_str(), 1);
}

}  // namespace platform::sdlcompose
