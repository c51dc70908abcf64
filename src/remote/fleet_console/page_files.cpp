// The fleet console's page files by the paths they are served at.
#include "remote/fleet_console/page_files.h"

namespace remote::fleet_console {

std::span<const PageFile> PageFiles() {
  static const PageFile kFiles[] = {
      {"/", "text/html; charset=utf-8", kFleetIndexHtml},
      {"/fleet.js", "text/javascript; charset=utf-8", kFleetJs},
      {"/fleet.css", "text/css; charset=utf-8", kFleetCss},
      {"/common.js", "text/javascript; charset=utf-8", kCommonJs},
      {"/common.css", "text/css; charset=utf-8", kCommonCss},
  };
  return kFiles;
}

}  // namespace remote::fleet_console
