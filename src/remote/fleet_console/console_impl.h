// The fleet console's inner parts, shared by its source files (the start, the router, the
// routes' handlers, the metrics).
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "remote/fleet_console/board_table.h"
#include "remote/fleet_console/broker_link.h"
#include "remote/fleet_console/commands.h"
#include "remote/fleet_console/console.h"
#include "remote/fleet_console/content_api.h"
#include "remote/fleet_console/event_feed.h"
#include "remote/fleet_console/groups_file.h"
#include "remote/web/gate.h"
#include "remote/web/http.h"
#include "remote/web/previews.h"

namespace remote::fleet_console {

struct PlaysPart;  // the proof-of-play store and its feed (plays.cpp)

using web::Call;
using web::Request;
using web::Response;

struct FleetConsole::Impl {
  explicit Impl(FleetConsoleConfig c);

  // Walks the table of routes (routes.h) through the gate.
  Response Handle(const Request& request);

  // What the broker brings (console.cpp): each board topic's leaf goes to its handler.
  void Message(const std::string& topic, std::string payload, bool retained);
  void BrokerChanged(const BrokerState& state);
  // Once a second: answers past their wait, the groups file, boards whose health changed
  // without a message (idle), and the streams' keep-alive.
  void Housekeeping();
  // Tells the event streams of a board's record as it stands.
  void TellBoard(const std::string& id);

  // The routes' handlers (api.cpp).
  Response Fleet();
  Response Boards(const Request& request);
  Response Board(const std::string& id);
  Response ScreenPng(const std::string& id);
  Response PicturePng(const std::string& id);
  Response Groups();
  Response BoardCommand(const Request& request, const std::string& id);
  Response GroupCommand(const Request& request, const std::string& name);
  Response CommandInfo(const std::string& id);
  Response Events();
  Response Metrics();  // metrics.cpp

  // The boards a group holds among those seen ("all": every one); nothing for no such group.
  std::optional<std::vector<std::string>> BoardsOfGroup(const std::string& name) const;
  // Sends a command to each board on its own topic; 202 with the command's id and the boards.
  Response Send(const Request& request, const std::vector<std::string>& boards);
  nlohmann::json BoardRecordJson(const BoardRecord& board) const;
  void Count(std::map<std::string, uint64_t>* counter, const std::string& key);
  void Log(const std::string& line) const;

  FleetConsoleConfig config;
  web::Gate gate;
  BoardTable table;
  GroupsFile groups;
  CommandBook book;
  EventFeed feed;

  // Handlers of further board topics by their leaf ("played": the proof-of-play store), added
  // before the broker link starts; called on the link's thread with the board's id (checked).
  std::map<std::string, std::function<void(const std::string&, const std::string&, bool)>> leaves;
  // Further lines of /metrics, each part appending its own.
  std::vector<std::function<void(std::string*)>> metrics_parts;
  bool plays = false;                       // the proof-of-play store is on
  std::shared_ptr<PlaysPart> plays_part;    // with --db (plays.cpp)
  bool content = false;                     // the content folder is served
  std::unique_ptr<ContentApi> content_api;  // with --content (content_routes.cpp)
  web::PreviewStore previews;               // each session's latest previews (previews.cpp)

  std::mutex counters_mutex;
  std::map<std::string, uint64_t> commands_total, replies_total;

  // The full pictures asked for: the latest of each board, with when it came.
  std::mutex picture_mutex;
  std::condition_variable picture_came;
  std::map<std::string, std::pair<WallClock::time_point, std::string>> pictures;
  std::counting_semaphore<4> picture_waits{4};  // each holds a server thread for up to 5 s

  std::mutex health_mutex;  // what the streams were last told of each board's health
  std::map<std::string, Health> told_health;

  std::unique_ptr<BrokerLink> broker;
  std::unique_ptr<web::HttpServer> server;
  std::mutex house_mutex;
  std::condition_variable house_wake;
  bool stopping = false;
  std::thread housekeeping;
};

// The content folder's part: its routes answer once this has made the content's API (nothing
// to do without --content). False with the reason when DIR is no folder.
bool StartContent(FleetConsole::Impl& console, std::string* error);

// The built-in page (page/, else a note that it is missing).
extern const char kFleetIndexHtml[];
extern const char kFleetJs[];
extern const char kFleetCss[];
extern const char kCommonJs[];
extern const char kEditorsJs[];
extern const char kCommonCss[];

}  // namespace remote::fleet_console
