// The fleet console's start and stop, its router, and what it does with what the broker brings.
#include "remote/fleet_console/console.h"

#include <cstdio>

#include "remote/fleet/fleet_config.h"
#include "remote/fleet_console/console_impl.h"
#include "remote/fleet_console/plays.h"
#include "remote/fleet_console/routes.h"

namespace remote::fleet_console {
namespace {

using namespace std::chrono_literals;

// 2 << 20 is 2,097,152 bytes, that is 2 MiB.
constexpr size_t kMostPictureBytes = 2 << 20;
constexpr auto kKeepAliveEvery = 15s;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The board and the leaf of "kovane/ID/LEAF"; false for any other topic or a bad id.
bool BoardTopicParts(const std::string& topic, std::string* id, std::string* leaf) {
  constexpr std::string_view kRoot = "kovane/";
  if (!topic.starts_with(kRoot)) return false;
  const size_t slash = topic.find('/', kRoot.size());
  if (slash == std::string::npos || topic.find('/', slash + 1) != std::string::npos) return false;
  *id = topic.substr(kRoot.size(), slash - kRoot.size());
  *leaf = topic.substr(slash + 1);
  std::string why;
  return fleet::ValidBoardId(*id, &why);
}

bool IsPng(const std::string& payload) {
  // The size less one leaves out the literal's closing null. A payload shorter than the signature
  // does not match. Only these first bytes are looked at; the image itself is not decoded.
  return payload.compare(0, sizeof kPngSignature - 1, kPngSignature) == 0;
}

}  // namespace

FleetConsole::Impl::Impl(FleetConsoleConfig c)
    : config(std::move(c)), gate(config.web), groups(config.groups_file) {
  // The gate's log goes through this object, so the Impl must stay at one address; Start keeps it
  // behind a unique_ptr.
  gate.config.log = [this](const std::string& line) { Log(line); };
}

void FleetConsole::Impl::Log(const std::string& line) const {
  if (config.log) {
    config.log(line);
  } else {
    std::fprintf(stderr, "kovane-fleet: %s\n", line.c_str());
  }
}

// The gate decides first: without a route its refusal is the response and no handler runs.
Response FleetConsole::Impl::Handle(const Request& request) {
  web::Gate::Admitted admitted = gate.Admit(request, FleetRoutesOfPath);
  if (!admitted.route) return std::move(admitted.refusal);
  // The gate found the route in this console's own table.
  const auto* route = static_cast<const FleetRoute*>(admitted.route);
  return route->handler(*this, Call{request, admitted.caller, admitted.name, admitted.names});
}

// The counter must be one that counters_mutex guards; a key not seen before starts from 0.
void FleetConsole::Impl::Count(std::map<std::string, uint64_t>* counter, const std::string& key) {
  std::lock_guard<std::mutex> lock(counters_mutex);
  ++(*counter)[key];
}

nlohmann::json FleetConsole::Impl::BoardRecordJson(const BoardRecord& board) const {
  return BoardJson(board, table.HealthOf(board), groups.GroupsOf(board.id));
}

// Sends the board as it stands now, not the message that led here, so one call serves both a
// change and a removal. told_health keeps the health last sent, which Housekeeping compares with
// the present one.
void FleetConsole::Impl::TellBoard(const std::string& id) {
  const std::optional<BoardRecord> board = table.Find(id);
  // Held over the send too, so that the health noted and the events sent follow the same order.
  std::lock_guard<std::mutex> lock(health_mutex);
  if (!board) {
    told_health.erase(id);
    feed.Send("gone", nlohmann::json{{"id", id}}.dump());
    return;
  }
  told_health[id] = table.HealthOf(*board);
  feed.Send("board",
            BoardRecordJson(*board).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Runs on the broker link's thread. The leaf of the topic picks the handling: the table's own
// leaves may change a board's record, pictures and replies go to whoever waits for them, and the
// rest goes to the handlers in leaves.
void FleetConsole::Impl::Message(const std::string& topic, std::string payload, bool retained) {
  std::string id, leaf;
  if (!BoardTopicParts(topic, &id, &leaf)) return;
  BoardTable::Change change = BoardTable::Change::None;
  if (leaf == "status") {
    change = table.Status(id, payload, retained);
  } else if (leaf == "online") {
    change = table.Online(id, payload, retained);
  } else if (leaf == "screen") {
    // An empty payload is let through, because Screen takes it as the order to forget the
    // thumbnail.
    if (!payload.empty() && !IsPng(payload)) return;
    change = table.Screen(id, std::move(payload), retained);
  } else if (leaf == "picture") {
    if (retained || payload.size() > kMostPictureBytes || !IsPng(payload)) return;
    table.Heard(id);
    {
      std::lock_guard<std::mutex> lock(picture_mutex);
      // Only the latest picture of each board is kept, with its time of arrival. The lock is
      // released before the waiting requests are woken, so they can take it at once.
      pictures[id] = {table.Now(), std::move(payload)};
    }
    picture_came.notify_all();
  } else if (leaf == "reply") {
    // A reply from the broker's store is not a fresh answer, so it neither counts nor marks the
    // board as heard.
    if (retained) return;
    table.Heard(id);
    const nlohmann::json reply = nlohmann::json::parse(payload, nullptr, false);
    if (!reply.is_object() || !reply.contains("id") || !reply["id"].is_string()) return;
    const bool ok = reply.value("ok", false) == true;
    const nlohmann::json reason = reply.contains("reason") ? reply["reason"] : nlohmann::json();
    // The topic names the board (the broker lets a board write its own only), not the payload.
    const std::optional<AnswerChange> answer =
        book.Reply(reply["id"].get<std::string>(), id, ok,
                   reason.is_string() ? reason.get<std::string>() : "");
    // The book holds no such command for this board, for instance one of an earlier run; it is
    // neither counted nor sent on.
    if (!answer) return;
    Count(&replies_total, WordOfAnswer(answer->answer.answer));
    feed.Send("reply",
              AnswerJson(*answer).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else if (const auto it = leaves.find(leaf); it != leaves.end()) {
    table.Heard(id);
    it->second(id, payload, retained);
  }
  // Only status, online and screen set change. A picture or a reply moves last_seen without a
  // board event of its own.
  if (change != BoardTable::Change::None) TellBoard(id);
}

void FleetConsole::Impl::BrokerChanged(const BrokerState& state) {
  Log(state.connected ? "broker link up" : "broker link down (" + state.last_error + ")");
  feed.Send("broker", nlohmann::json{{"connected", state.connected},
                                     {"since", IsoTime(state.since)},
                                     {"last_error", state.last_error.empty()
                                                        ? nlohmann::json(nullptr)
                                                        : nlohmann::json(state.last_error)}}
                          .dump());
}

// Does what no message triggers, about once a second: expires answers, rereads the groups, finds
// boards whose health has changed and keeps the event streams alive. An unanswered command is
// therefore turned shortly after its 10 seconds.
void FleetConsole::Impl::Housekeeping() {
  auto next_keep_alive = std::chrono::steady_clock::now() + kKeepAliveEvery;
  std::unique_lock<std::mutex> lock(house_mutex);
  while (!house_wake.wait_for(lock, 1s, [this] { return stopping; })) {
    // Released during the work, so that the destructor can set stopping without waiting for it.
    // The wait tests the flag before it sleeps, so a stop set meanwhile is seen at once.
    lock.unlock();
    for (const AnswerChange& expired : book.Expire()) {
      Count(&replies_total, WordOfAnswer(expired.answer.answer));
      feed.Send("reply", AnswerJson(expired).dump());
    }
    if (const std::string fault = groups.Refresh(); !fault.empty()) Log(fault);
    std::vector<std::string> changed;
    {
      // A board goes idle by time passing alone, so its health is compared here with the one last
      // told. The ids are only collected under this lock: TellBoard takes the same mutex, and
      // calling it inside would deadlock.
      std::lock_guard<std::mutex> health_lock(health_mutex);
      for (const BoardRecord& board : table.Listed()) {
        const auto told = told_health.find(board.id);
        if (told == told_health.end() || told->second != table.HealthOf(board))
          changed.push_back(board.id);
      }
    }
    for (const std::string& id : changed) TellBoard(id);
    if (std::chrono::steady_clock::now() >= next_keep_alive) {
      feed.KeepAlive();
      // Stepping from the planned time, not from now, keeps a late pass from shifting the rhythm.
      next_keep_alive += kKeepAliveEvery;
    }
    lock.lock();
  }
}

FleetConsole::FleetConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: housekeeping and the broker link both send to the feed, so they are stopped
// before it ends, and the server goes last.
FleetConsole::~FleetConsole() {
  {
    std::lock_guard<std::mutex> lock(impl_->house_mutex);
    impl_->stopping = true;
  }
  impl_->house_wake.notify_all();
  impl_->picture_came.notify_all();
  if (impl_->housekeeping.joinable()) impl_->housekeeping.join();
  if (impl_->broker) impl_->broker->Stop();
  impl_->feed.EndAll();
  impl_->server.reset();
}

uint16_t FleetConsole::Port() const { return impl_->server->Port(); }

std::unique_ptr<FleetConsole> FleetConsole::Start(FleetConsoleConfig config, std::string* error) {
  auto impl = std::make_unique<Impl>(std::move(config));
  // The callbacks below hold this plain pointer. It stays good when the unique_ptr moves into the
  // console, as the Impl itself does not move.
  Impl* raw = impl.get();
  if (!impl->gate.Configure(error)) return nullptr;
  if (!impl->groups.Load(error)) return nullptr;
  // The proof-of-play store (--db) and the content folder (--content) start here, before the
  // server and the broker link: each sets its flag and adds its topic leaves and metrics.
  if (!StartPlays(*impl, error)) return nullptr;
  if (!StartContent(*impl, error)) return nullptr;

  web::HttpOptions options;
  // A full picture's request waits for its board up to 5 s: more threads than the board's
  // console, so that a few of them leave the others answered.
  options.threads = 8;
  if (!impl->gate.ServerOptions(FleetRoutes(), &options, error)) return nullptr;
  impl->server = web::HttpServer::Start(
      options, [raw](const Request& r) { return raw->Handle(r); }, error);
  if (!impl->server) return nullptr;
  impl->gate.Started();

  // Comes after StartPlays and StartContent because Message reads leaves without a lock, so the
  // handlers must be in place before the first message.
  impl->broker = std::make_unique<BrokerLink>(
      impl->config.broker,
      [raw](const std::string& topic, std::string payload, bool retained) {
        raw->Message(topic, std::move(payload), retained);
      },
      [raw](const BrokerState& state) { raw->BrokerChanged(state); },
      [raw](const std::string& line) { raw->Log("broker: " + line); });
  if (!impl->broker->Start(error)) return nullptr;
  // Started last: each failure above returns before this thread exists, and destroying a
  // std::thread still running would end the process.
  impl->housekeeping = std::thread([raw] { raw->Housekeeping(); });
  return std::unique_ptr<FleetConsole>(new FleetConsole(std::move(impl)));
}

}  // namespace remote::fleet_console
