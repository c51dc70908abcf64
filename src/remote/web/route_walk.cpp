// The matching of a request's path against a table of routes.
#include "remote/web/route_walk.h"

#include <algorithm>

#include "remote/web/names.h"

namespace remote::web {
namespace {

constexpr std::string_view kName = "{name}";

}  // namespace

// The path is split before it is decoded, so "%2F" cannot make a new part; it refuses the path
// instead. "/" gives one empty part, and "/api/" gives "api" and an empty one.
std::optional<std::vector<std::string>> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    std::optional<std::string> part =
        PercentDecode(std::string_view(path).substr(start, end - start));
    if (!part || part->find_first_of("/\\") != std::string::npos) return std::nullopt;
    parts.push_back(std::move(*part));
    start = end + 1;
  }
  return parts;
}

bool PathFits(std::string_view pattern, const std::vector<std::string>& parts,
              std::vector<std::string>* names) {
  names->clear();
  size_t at = 1;  // past the leading slash
  for (const std::string& part : parts) {
    if (at > pattern.size()) return false;
    const size_t slash = std::min(pattern.find('/', at), pattern.size());
    const std::string_view want = pattern.substr(at, slash - at);
    if (want == kName) {
      names->push_back(part);
    } else if (want != part) {
      return false;
    }
    at = slash + 1;
  }
  // Both must end together: for "/api/news/{name}", 16 characters long, three matching parts move
  // at through 5 and 10 to 17, past the end. With two parts it stops at 10, and the path does not
  // fit.
  return at > pattern.size();
}

bool PathPastName(std::string_view pattern, const std::vector<std::string>& parts) {
  if (!pattern.ends_with(kName)) return false;
  // "/api/news/{name}" has three slashes, so before is 2; four parts such as api, news, a, b run
  // past it, and the first three are matched.
  const size_t before = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '/')) - 1;
  if (parts.size() <= before + 1) return false;
  std::vector<std::string> names;
  const std::vector<std::string> head(parts.begin(), parts.begin() + static_cast<long>(before) + 1);
  return PathFits(pattern, head, &names);
}

const RouteHead* RouteOfMethod(const PathRoutes& path, std::string_view method) {
  for (const RouteHead* route : path.routes)
    if (method == route->method) return route;
  return nullptr;
}

}  // namespace remote::web
