// GET /metrics: the fleet in Prometheus's text format, counts only (no board's id or field), so
// that a site's monitoring can alert on it with the tools it already has.
#include "remote/fleet_console/console_impl.h"

namespace remote::fleet_console {
namespace {

// The format wants these two lines once for a metric, ahead of its samples, so callers write the
// family first and then call Sample for each value.
void Family(std::string* out, const char* name, const char* type, const char* help) {
  *out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// An empty label leaves the braces out, as in "kovane_fleet_broker_connected 1". The value is
// written unescaped, so it must hold no quote, backslash or line break.
void Sample(std::string* out, const std::string& name, const std::string& label,
            const std::string& value, uint64_t count) {
  *out += name + (label.empty() ? "" : "{" + label + "=\"" + value + "\"}") + " " +
          std::to_string(count) + "\n";
}

}  // namespace

Response FleetConsole::Impl::Metrics() {
  std::map<std::string, uint64_t> states, healths;
  // Every state and health starts at zero, so its sample is there even when no board is in it and
  // an alert does not lose its series.
  for (const BoardState s :
       {BoardState::Online, BoardState::Stopped, BoardState::Vanished, BoardState::Unknown})
    states[WordOfState(s)] = 0;
  for (const Health h : {Health::Offline, Health::Problem, Health::Idle, Health::Ok})
    healths[WordOfHealth(h)] = 0;
  // Each board adds one to both maps, so the two families sum to the same number of boards.
  for (const BoardRecord& board : table.Listed()) {
    ++states[WordOfState(board.state)];
    ++healths[WordOfHealth(table.HealthOf(board))];
  }
  std::string out;
  Family(&out, "kovane_fleet_boards", "gauge", "Boards seen, by their online state.");
  for (const auto& [state, n] : states) Sample(&out, "kovane_fleet_boards", "state", state, n);
  Family(&out, "kovane_fleet_boards_health", "gauge", "Boards seen, by their health.");
  for (const auto& [health, n] : healths)
    Sample(&out, "kovane_fleet_boards_health", "health", health, n);
  {
    std::lock_guard<std::mutex> lock(counters_mutex);
    // The zeros are added to copies, which leaves the real counters as they are; try_emplace keeps
    // a count that is already there.
    std::map<std::string, uint64_t> commands = commands_total, replies = replies_total;
    for (const char* name : kCommandNames) commands.try_emplace(name, 0);
    for (const Answer a : {Answer::Ok, Answer::Refused, Answer::NoAnswer})
      replies.try_emplace(WordOfAnswer(a), 0);
    Family(&out, "kovane_fleet_commands_total", "counter", "Commands sent to boards, by kind.");
    for (const auto& [what, n] : commands)
      Sample(&out, "kovane_fleet_commands_total", "command", what, n);
    Family(&out, "kovane_fleet_replies_total", "counter", "Boards' answers to commands.");
    for (const auto& [answer, n] : replies)
      Sample(&out, "kovane_fleet_replies_total", "answer", answer, n);
  }
  // The state is fetched once, and both broker metrics are written from that one value.
  const BrokerState broker_state = broker->State();
  Family(&out, "kovane_fleet_broker_connected", "gauge", "1 while the console has a session.");
  Sample(&out, "kovane_fleet_broker_connected", "", "", broker_state.connected ? 1 : 0);
  Family(&out, "kovane_fleet_broker_reconnects_total", "counter",
         "Sessions with the broker after the first.");
  Sample(&out, "kovane_fleet_broker_reconnects_total", "", "", broker_state.reconnects);
  // Each part appends to the same text, so it has to write whole lines, its own HELP and TYPE
  // included.
  for (const auto& part : metrics_parts) part(&out);
  return Response{200, "text/plain; version=0.0.4; charset=utf-8", out, {}, {}};
}

}  // namespace remote::fleet_console
