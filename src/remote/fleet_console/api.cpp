// The fleet console's JSON routes: the fleet, its boards and groups, commands and their answers,
// the pictures and the event stream. Refusals follow the board console's one scheme
// ({"error": CODE, values..., "message": "..."}, web/reply.h).
#include <algorithm>

#include "remote/fleet/topics.h"
#include "remote/fleet_console/console_impl.h"
#include "remote/web/names.h"
#include "remote/web/reply.h"

namespace remote::fleet_console {
namespace {

using namespace std::chrono_literals;
using web::ErrorResponse;
using web::JsonResponse;

// The 504 answer in PicturePng spells out this wait in its message and its "wait" value; change
// them together.
constexpr auto kPictureWait = 5s;

// Invalid UTF-8 is replaced rather than thrown on, so one bad string cannot cost the whole answer.
std::string Dumped(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A query value, decoded; empty when absent or malformed.
std::string QueryValue(const Request& request, const std::string& name) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) return {};
  // Boards takes an empty value as no filter, so a malformed one filters nothing either.
  return web::PercentDecode(it->second).value_or(std::string());
}

Response NoSuchBoard(const std::string& id) {
  return ErrorResponse(404, "no_such_board", "no board of that id has been seen", {{"board", id}});
}

nlohmann::json BrokerJson(const BrokerState& state) {
  return {{"connected", state.connected},
          {"since", IsoTime(state.since)},
          {"last_error",
           state.last_error.empty() ? nlohmann::json(nullptr) : nlohmann::json(state.last_error)}};
}

}  // namespace

Response FleetConsole::Impl::Fleet() {
  return JsonResponse(200, {{"broker", BrokerJson(broker->State())},
                            {"boards", table.Size()},
                            {"version", config.version},
                            {"content", content},
                            {"plays", plays}});
}

// The filters add up: a board must pass each one given. An unknown group is refused with 404,
// while a state or health that no board has just gives an empty list.
Response FleetConsole::Impl::Boards(const Request& request) {
  const std::string group = QueryValue(request, "group");
  const std::string state = QueryValue(request, "state");
  const std::string health = QueryValue(request, "health");
  // Stays empty both without a group and for kAllGroup, which is not looked up in the stored
  // groups; either way no board is held back.
  std::optional<Group> wanted;
  if (!group.empty() && group != kAllGroup) {
    wanted = groups.Find(group);
    if (!wanted)
      return ErrorResponse(404, "no_such_group", "no group of that name", {{"group", group}});
  }
  nlohmann::json list = nlohmann::json::array();
  for (const BoardRecord& board : table.Listed()) {
    if (wanted && !GroupHolds(*wanted, board.id)) continue;
    if (!state.empty() && state != WordOfState(board.state)) continue;
    nlohmann::json record = BoardRecordJson(board);
    // Health is compared in the finished record, so this filter comes after the two that need no
    // JSON.
    if (!health.empty() && record["health"] != health) continue;
    list.push_back(std::move(record));
  }
  return JsonResponse(200, list);
}

Response FleetConsole::Impl::Board(const std::string& id) {
  const std::optional<BoardRecord> board = table.Find(id);
  if (!board) return NoSuchBoard(id);
  nlohmann::json record = BoardRecordJson(*board);
  record["status"] = board->status;
  return JsonResponse(200, record);
}

Response FleetConsole::Impl::ScreenPng(const std::string& id) {
  const std::optional<BoardRecord> board = table.Find(id);
  if (!board) return NoSuchBoard(id);
  if (!board->screen)
    return ErrorResponse(404, "no_picture", "the board has published no picture of its screen",
                         {{"board", id}});
  return Response{200, "image/png", *board->screen, {}, {}};
}

// Turns the fleet's asynchronous "picture" command into one blocking request: it publishes the
// command, then sleeps until a picture of this board newer than the request is stored, or the wait
// runs out.
Response FleetConsole::Impl::PicturePng(const std::string& id) {
  if (!table.Find(id)) return NoSuchBoard(id);
  if (!broker->State().connected)
    return ErrorResponse(503, "broker_down", "the console has no session with the broker");
  // Does not queue: each request let in may hold its thread for the whole wait, so one too many is
  // turned away at once. A return added before the release below would keep the slot taken.
  if (!picture_waits.try_acquire()) return ErrorResponse(503, "busy", "busy; try again");
  // Taken before the command goes out, so that even an immediate answer counts as new. Asked at
  // 12:00:00, a picture stored at 11:59:50 is passed over and one from 12:00:02 is served, even if
  // another request caused it.
  const WallClock::time_point asked = table.Now();
  const std::string command = book.Add("picture", {id});
  Count(&commands_total, "picture");
  broker->Publish(fleet::BoardTopic(id, "cmd"), CommandPayload(command, "picture", ""));
  std::unique_lock<std::mutex> lock(picture_mutex);
  // The condition is tested before the first sleep, so a picture that arrived between the publish
  // and the lock is not missed.
  const bool came = picture_came.wait_for(lock, kPictureWait, [&] {
    const auto it = pictures.find(id);
    return it != pictures.end() && it->second.first >= asked;
  });
  // Still under the lock, since pictures is shared. The entry is looked up only when the wait
  // succeeded, so a board that never answered gets no empty one.
  Response r = came ? Response{200, "image/png", pictures[id].second, {}, {}}
                    : ErrorResponse(504, "no_answer", "the board sent no picture within 5 s",
                                    {{"board", id}, {"wait", 5}});
  lock.unlock();
  picture_waits.release();
  return r;
}

// nullopt means that no such group exists; an empty list means that the group exists but none of
// the boards seen so far matches it.
std::optional<std::vector<std::string>> FleetConsole::Impl::BoardsOfGroup(
    const std::string& name) const {
  const std::vector<std::string> seen = table.Ids();
  if (name == kAllGroup) return seen;
  const std::optional<Group> group = groups.Find(name);
  if (!group) return std::nullopt;
  std::vector<std::string> held;
  std::ranges::copy_if(seen, std::back_inserter(held),
                       [&](const std::string& id) { return GroupHolds(*group, id); });
  return held;
}

Response FleetConsole::Impl::Groups() {
  nlohmann::json list = nlohmann::json::array();
  // The group of all boards is built in and listed first; it is not among the stored groups.
  list.push_back({{"name", kAllGroup}, {"patterns", {"*"}}, {"boards", table.Ids()}});
  for (const Group& group : groups.Groups())
    list.push_back({{"name", group.name},
                    {"patterns", group.patterns},
                    {"boards", *BoardsOfGroup(group.name)}});
  return JsonResponse(200, list);
}

// Shared by the board and group routes, which resolve the boards beforehand. The request is
// checked before the broker, so a faulty one gets its 4xx even while the broker is away. With an
// empty list nothing is published, yet the command gets its id and a 202.
Response FleetConsole::Impl::Send(const Request& request, const std::vector<std::string>& boards) {
  const std::optional<nlohmann::json> body = web::ParseJson(request.body);
  if (!body || !body->is_object())
    return ErrorResponse(400, "bad_request", R"(expected {"command": ..., "text": ...})",
                         {{"expected", R"({"command": ..., "text": ...})"}});
  // A missing "command" becomes null here and so meets the same 422 as one that is not a string.
  const nlohmann::json what = body->value("command", nlohmann::json());
  if (!what.is_string() || !KnownCommand(what.get<std::string>()))
    return ErrorResponse(
        422, "unknown_command", "no such command",
        {{"command", what.is_string() ? what : nlohmann::json(nullptr)}, {"known", kCommandNames}});
  const std::string command = what.get<std::string>();
  std::string text;
  if (command == "alert") {
    const nlohmann::json given = body->value("text", nlohmann::json());
    if (!given.is_string() || given.get_ref<const std::string&>().empty())
      return ErrorResponse(422, "alert_needs_text", "an alert needs its \"text\"");
    text = given.get<std::string>();
    // Bytes, not characters: a letter of two UTF-8 bytes counts twice. Exactly kMostAlertBytes
    // still passes.
    if (text.size() > kMostAlertBytes)
      return ErrorResponse(413, "text_too_long", "the alert's text is longer than 4096 bytes",
                           {{"limit", kMostAlertBytes}});
  }
  if (!broker->State().connected)
    return ErrorResponse(503, "broker_down", "the console has no session with the broker");
  // Entered in the book before the first publish, so that a quick reply cannot come ahead of its
  // record.
  const std::string id = book.Add(command, boards);
  Count(&commands_total, command);
  const std::string payload = CommandPayload(id, command, text);
  // One payload with one id goes to each board's own topic, not to the fleet-wide one, so the
  // command reaches the very boards the book lists for it.
  for (const std::string& board : boards) broker->Publish(fleet::BoardTopic(board, "cmd"), payload);
  Log("command " + id + " (" + command + ") to " + std::to_string(boards.size()) + " board(s)");
  // 202, not 200: the command has been handed over, not carried out. Its id is what CommandInfo
  // looks up.
  return JsonResponse(202, {{"command", id}, {"boards", boards}});
}

Response FleetConsole::Impl::BoardCommand(const Request& request, const std::string& id) {
  if (!table.Find(id)) return NoSuchBoard(id);
  return Send(request, {id});
}

Response FleetConsole::Impl::GroupCommand(const Request& request, const std::string& name) {
  // The group is resolved once, now: a board first seen after this does not get the command.
  const std::optional<std::vector<std::string>> boards = BoardsOfGroup(name);
  if (!boards)
    return ErrorResponse(404, "no_such_group", "no group of that name", {{"group", name}});
  return Send(request, *boards);
}

Response FleetConsole::Impl::CommandInfo(const std::string& id) {
  const std::optional<SentCommand> command = book.Find(id);
  if (!command)
    return ErrorResponse(404, "no_such_command", "no command of that id", {{"command", id}});
  return Response{200, "application/json", Dumped(CommandJson(*command)), {}, {}};
}

Response FleetConsole::Impl::Events() {
  // The body stays empty; the events come through the stream opened in the last field.
  return Response{200, "text/event-stream", "", {}, feed.Open()};
}

}  // namespace remote::fleet_console
