// The fleet console's page, built into the program: its own files (page/) and the part it
// shares with the board console's page (remote/web/page/common.*), each with the path it is
// served at and its type.
#pragma once

#include <span>
#include <string_view>

namespace remote::fleet_console {

struct PageFile {
  std::string_view path;  // "/", "/fleet.js", ...
  std::string_view type;  // the Content-Type it is served with
  std::string_view body;
};

// Every file of the page, "/" (index.html) first.
std::span<const PageFile> PageFiles();

// The generated literals (cmake/fleet_page.cmake).
extern const char kFleetIndexHtml[];
extern const char kFleetJs[];
extern const char kFleetCss[];
extern const char kCommonJs[];
extern const char kCommonCss[];

}  // namespace remote::fleet_console
