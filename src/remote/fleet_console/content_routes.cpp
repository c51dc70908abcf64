// The content folder's part of the fleet console's routes (--content DIR): the folders, each
// folder's draft through the board console's file routes, and the publish. A path names its
// folder, then the file: /api/content/FOLDER/news/NAME.
#include <memory>

#include "remote/fleet_console/console_impl.h"
#include "remote/fleet_console/content_api.h"
#include "remote/fleet_console/routes.h"
#include "remote/web/reply.h"

namespace remote::fleet_console {
namespace {

using web::Access;
using web::Guard;
using Impl = FleetConsole::Impl;

Response NoContent() {
  return web::ErrorResponse(404, "no_content", "the console was started without --content");
}

// The boards that take a folder: a group's of that name, else the board of that id once seen.
std::vector<std::string> BoardsOf(const Impl& c, const std::string& folder) {
  if (std::optional<std::vector<std::string>> group = c.BoardsOfGroup(folder)) return *group;
  if (c.table.Find(folder)) return {folder};
  return {};
}

// The parts after "content" of the request's path: the folder, what of it, and the file's name
// when the route has one.
std::vector<std::string> ContentParts(const Call& k, const char* what) {
  std::vector<std::string> parts;
  if (k.names.empty()) return parts;
  parts = {k.names.front(), what};
  if (k.names.size() > 1) parts.push_back(k.names.back());
  return parts;
}

template <const char* kWhat>
Response InDraft(Impl& c, const Call& k) {
  if (!c.content_api) return NoContent();
  return c.content_api->Draft(k.request, ContentParts(k, kWhat));
}

constexpr char kFiles[] = "files", kNews[] = "news", kProgrammes[] = "programmes",
               kSettings[] = "settings", kSchedule[] = "schedule",
               kScheduleCheck[] = "schedule/check";

Response List(Impl& c, const Call&) {
  if (!c.content_api) return NoContent();
  return c.content_api->List([&c](const std::string& f) { return BoardsOf(c, f); });
}

Response PublishFolder(Impl& c, const Call& k) {
  if (!c.content_api) return NoContent();
  return c.content_api->Publish(k.names.empty() ? k.name : k.names.front(),
                                [&c](const std::string& f) { return BoardsOf(c, f); });
}

// Columns: method, path, who may call it, what the call must carry, what answers it. Reads and
// writes as the board console's own routes of the same files.
constexpr FleetRoute kContent[] = {
    {"GET", "/api/content", Access::Viewer, Guard::None, List},
    {"GET", "/api/content/{name}/files", Access::Viewer, Guard::None, InDraft<kFiles>},
    {"GET", "/api/content/{name}/news/{name}", Access::Operator, Guard::None, InDraft<kNews>},
    {"PUT", "/api/content/{name}/news/{name}", Access::Operator, Guard::Token, InDraft<kNews>},
    {"DELETE", "/api/content/{name}/news/{name}", Access::Operator, Guard::Token, InDraft<kNews>},
    {"GET", "/api/content/{name}/programmes/{name}", Access::Operator, Guard::None,
     InDraft<kProgrammes>},
    {"PUT", "/api/content/{name}/programmes/{name}", Access::Operator, Guard::Token,
     InDraft<kProgrammes>},
    {"GET", "/api/content/{name}/settings/{name}", Access::Operator, Guard::None,
     InDraft<kSettings>},
    {"PUT", "/api/content/{name}/settings/{name}", Access::Operator, Guard::Token,
     InDraft<kSettings>},
    {"GET", "/api/content/{name}/schedule", Access::Operator, Guard::None, InDraft<kSchedule>},
    {"PUT", "/api/content/{name}/schedule", Access::Operator, Guard::Token, InDraft<kSchedule>},
    // A check writes nothing, but the token keeps other sites from using the board's reader.
    {"POST", "/api/content/{name}/schedule/check", Access::Operator, Guard::Token,
     InDraft<kScheduleCheck>},
    {"POST", "/api/content/{name}/publish", Access::Operator, Guard::Token, PublishFolder},
};

}  // namespace

std::span<const FleetRoute> ContentRoutes() { return kContent; }

bool StartContent(Impl& console, std::string* error) {
  const FleetConsoleConfig& config = console.config;
  if (config.content_dir.empty()) return true;
  std::optional<ContentRoot> root = ContentRoot::Open(config.content_dir, error);
  if (!root) {
    *error = "--content " + *error;
    return false;
  }
  // What the console was given to read never becomes content, wherever it lies.
  web::ProtectedFiles guarded;
  for (const std::string* path :
       {&config.web.users_file, &config.web.cert_file, &config.web.key_file, &config.db_file})
    guarded.Add(*path);
  guarded.AddFleetCredentials(config.mqtt_auth_file);
  Impl* raw = &console;
  console.content_api = std::make_unique<ContentApi>(
      std::move(*root), std::move(guarded), [raw](const std::string& line) { raw->Log(line); });
  console.content = true;
  return true;
}

}  // namespace remote::fleet_console
