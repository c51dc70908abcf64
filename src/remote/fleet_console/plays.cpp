/*
 * Connects the play store to the running console when a database file is configured. StartPlays
 * opens the store, hangs the feed on the console's "played" leaf and adds a writer to its metrics,
 * so entries run from the broker's payload through the feed into the store. The report route goes
 * the other way: Plays parses the query, runs it against the store with the console's groups and
 * answers in JSON or CSV. Both sides meet in PlaysPart, which the console owns.
 */
#include "remote/fleet_console/plays.h"

#include <ctime>

#include "remote/fleet/topics.h"

#include "remote/fleet_console/console_impl.h"
#include "remote/fleet_console/play_feed.h"
#include "remote/fleet_console/play_store.h"
#include "remote/fleet_console/reports.h"
#include "remote/web/reply.h"

namespace remote::fleet_console {

// The store and its feed, as long as the console lives. The feed is called on the broker
// link's thread; the reports on the server's.
struct PlaysPart {
  // Declared before the feed, which is built on it: members are destroyed in reverse order, so the
  // feed goes first.
  std::unique_ptr<PlayStore> store;
  std::unique_ptr<PlayFeed> feed;
  std::mutex said_mutex;
  // One flag for each refusal reason, indexed by the enum's value and guarded by said_mutex.
  std::array<bool, static_cast<size_t>(PlayRefusal::Count)> said{};  // refusals logged
};

namespace {

using Impl = FleetConsole::Impl;

// The console's local date: the default span's last day.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The callbacks hold a reference to the console's groups, so the result must not outlive the
// console. The all group is put in by hand, both as a known name and as the first of the names.
ReportGroups GroupsOf(const Impl& console) {
  const GroupsFile& file = console.groups;
  ReportGroups groups;
  groups.known = [&file](const std::string& name) {
    return name == kAllGroup || file.Find(name).has_value();
  };
  groups.names = [&file] {
    std::vector<std::string> names{std::string(kAllGroup)};
    for (const Group& g : file.Groups()) names.push_back(g.name);
    return names;
  };
  groups.of_board = [&file](const std::string& board) { return file.GroupsOf(board); };
  return groups;
}

Response Refuse(const ReportRefusal& refusal) {
  return web::ErrorResponse(refusal.status, refusal.code, refusal.message, refusal.values);
}

Response Plays(Impl& console, const Call& call) {
  if (!console.plays_part)
    return web::ErrorResponse(404, "no_plays", "the console runs without --db");
  ReportRefusal refusal;
  const std::optional<ReportRequest> request =
      ParseReportRequest(call.request.query, Today(), &refusal);
  if (!request) return Refuse(refusal);
  const std::optional<std::vector<ReportRow>> rows =
      RunReport(*console.plays_part->store, *request, GroupsOf(console), &refusal);
  if (!rows) return Refuse(refusal);
  if (!request->csv) return web::JsonResponse(200, ReportJson(request->by, *rows));
  // The file name goes between the quotes unescaped; that holds because it is built from a fixed
  // key name and two rewritten days, not from the caller's text.
  return Response{
      200,
      "text/csv; charset=utf-8",
      ReportCsv(request->by, *rows),
      {{"Content-Disposition", "attachment; filename=\"" + ReportFileName(*request) + "\""}},
      {}};
}

constexpr FleetRoute kPlays[] = {
    {"GET", "/api/plays", web::Access::Viewer, web::Guard::None, Plays},
};

}  // namespace

std::span<const FleetRoute> PlaysRoutes() { return kPlays; }

bool StartPlays(Impl& console, std::string* error) {
  // Leaves plays_part null, which is what Plays tests for its 404.
  if (console.config.db_file.empty()) return true;
  auto part = std::make_shared<PlaysPart>();
  std::string reason;
  part->store = PlayStore::Open(console.config.db_file, &reason);
  if (!part->store) {
    *error = "--db " + reason;
    return false;
  }
  part->feed = std::make_unique<PlayFeed>(*part->store);
  // The callbacks below keep this plain pointer. Moving the shared_ptr into the console later does
  // not move the object, so it stays valid while plays_part holds it.
  PlaysPart* raw = part.get();
  console.leaves["played"] = [raw, &console](const std::string& id, const std::string& payload,
                                             bool) {
    PlayRefusal why{};
    if (raw->feed->Take(fleet::BoardTopic(id, "played"), payload, &why)) return;
    std::lock_guard<std::mutex> lock(raw->said_mutex);
    bool& said = raw->said[static_cast<size_t>(why)];
    if (said) return;
    said = true;  // once a reason: a board that sends nonsense must not flood the log
    console.Log(std::string("played entry of ") + id + " refused (" + PlayRefusalName(why) +
                "); such refusals are counted on /metrics from now on");
  };
  console.metrics_parts.push_back([raw](std::string* out) {
    *out += PlayMetrics(raw->store->Counters(), raw->feed->Refused(), raw->feed->DroppedByBoards());
  });
  console.plays = true;
  console.plays_part = std::move(part);
  console.Log("proof of play in " + console.config.db_file);
  return true;
}

}  // namespace remote::fleet_console
