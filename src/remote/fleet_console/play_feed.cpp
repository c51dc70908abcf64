/*
 * Turns a board's message into a play store entry or into a counted refusal. PlayFeed::Take passes
 * topic and payload to ParsePlayed, which takes the board from the topic, then checks the size,
 * the JSON and the fields one after another, stopping at the first fault. An accepted entry goes
 * on to the store's queue, while a refusal raises the counter of its reason. The feed's mutex
 * guards its own counters only and is not held while the store is called. PlayMetrics writes these
 * counters and the store's as text.
 */
#include "remote/fleet_console/play_feed.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "remote/fleet/fleet_config.h"
#include "remote/web/journal.h"

namespace remote::fleet_console {
namespace {

constexpr std::string_view kPrefix = "kovane/";
constexpr std::string_view kLeaf = "/played";

// The integer field `name` within [low, high]; the reason when it is not.
std::optional<int64_t> Integer(const nlohmann::json& msg, const char* name, int64_t low,
                               int64_t high, PlayRefusal* reason) {
  const auto at = msg.find(name);
  // The comma expression stores the reason and then returns nothing; the same form is used for the
  // other refusals. A JSON null counts as absent.
  if (at == msg.end() || at->is_null()) return *reason = PlayRefusal::Missing, std::nullopt;
  if (!at->is_number_integer()) return *reason = PlayRefusal::WrongType, std::nullopt;
  // 9223372036854775808 is one past the largest int64_t and would turn negative in the conversion
  // below, so large values are compared as unsigned first.
  if (at->is_number_unsigned() &&
      at->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return *reason = PlayRefusal::OutOfRange, std::nullopt;
  const int64_t value = at->get<int64_t>();
  if (value < low || value > high) return *reason = PlayRefusal::OutOfRange, std::nullopt;
  return value;
}

std::optional<std::string> Text(const nlohmann::json& msg, const char* name, size_t cap,
                                PlayRefusal* reason) {
  const auto at = msg.find(name);
  if (at == msg.end() || at->is_null()) return *reason = PlayRefusal::Missing, std::nullopt;
  if (!at->is_string()) return *reason = PlayRefusal::WrongType, std::nullopt;
  std::string text = at->get<std::string>();
  if (text.size() > cap) return *reason = PlayRefusal::BadText, std::nullopt;
  // As unsigned char, the bytes of UTF-8 letters are 0x80 and up; as a signed char they would be
  // negative and be taken for control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return *reason = PlayRefusal::BadText, std::nullopt;
  return text;
}

}  // namespace

const char* PlayRefusalName(PlayRefusal reason) {
  static constexpr const char* kNames[] = {"topic",      "too_big",      "not_json", "missing",
                                           "wrong_type", "out_of_range", "bad_text", "other_board"};
  // The names stand in the order of PlayRefusal, so a new reason needs its name at the same place.
  // Count has the value 8, past the last name, and gives "unknown".
  const auto i = static_cast<size_t>(reason);
  return i < std::size(kNames) ? kNames[i] : "unknown";
}

std::optional<std::string> PlayedBoard(std::string_view topic) {
  // "kovane/played" passes both the prefix and the suffix test by sharing its slash, yet its 13
  // characters are fewer than the 14 of the two parts, and the length taken below would wrap.
  // "kovane/ab1/played" has 17 and leaves "ab1".
  if (topic.size() <= kPrefix.size() + kLeaf.size() || !topic.starts_with(kPrefix) ||
      !topic.ends_with(kLeaf))
    return std::nullopt;
  std::string id(topic.substr(kPrefix.size(), topic.size() - kPrefix.size() - kLeaf.size()));
  if (!remote::fleet::ValidBoardId(id, nullptr)) return std::nullopt;
  return id;
}

std::optional<PlayEntry> ParsePlayed(std::string_view topic, std::string_view payload,
                                     PlayRefusal* reason) {
  PlayRefusal ignored;
  if (!reason) reason = &ignored;
  std::optional<std::string> board = PlayedBoard(topic);
  if (!board) return *reason = PlayRefusal::Topic, std::nullopt;
  if (payload.size() > kMaxPlayedBytes) return *reason = PlayRefusal::TooBig, std::nullopt;
  // With false as the last argument a bad text throws nothing but gives a discarded value, which
  // is no object and is refused on the next line.
  const nlohmann::json msg = nlohmann::json::parse(payload, nullptr, false);
  if (!msg.is_object()) return *reason = PlayRefusal::NotJson, std::nullopt;
  // This field may be left out, but when present it must be a string equal to the topic's board; a
  // null is a wrong type here, not an absent field.
  if (const auto named = msg.find("board"); named != msg.end()) {
    if (!named->is_string()) return *reason = PlayRefusal::WrongType, std::nullopt;
    if (named->get<std::string>() != *board) return *reason = PlayRefusal::OtherBoard, std::nullopt;
  }
  const auto started = Integer(msg, "started", 1, std::numeric_limits<int64_t>::max(), reason);
  if (!started) return std::nullopt;
  const auto seq = Integer(msg, "seq", 1, std::numeric_limits<int64_t>::max(), reason);
  if (!seq) return std::nullopt;
  const auto shown = Integer(msg, "shown_ms", 0, kMaxShownMs, reason);
  if (!shown) return std::nullopt;
  auto time = Text(msg, "time", 32, reason);
  if (!time) return std::nullopt;
  // The form must be known before position 10, between date and hour, is overwritten with a space:
  // the store cuts its hour key from this text and expects the space there.
  if (!remote::web::ValidJournalTime(*time)) return *reason = PlayRefusal::OutOfRange, std::nullopt;
  (*time)[10] = ' ';
  auto file = Text(msg, "news", kMaxFileName, reason);
  if (!file) return std::nullopt;
  int64_t dropped = 0;
  // Left out, this means zero; given as null or with a bad value, it refuses the whole message.
  if (msg.contains("dropped")) {
    const auto n = Integer(msg, "dropped", 0, std::numeric_limits<int64_t>::max(), reason);
    if (!n) return std::nullopt;
    dropped = *n;
  }
  return PlayEntry{std::move(*board), *started, *seq,   std::move(*time),
                   std::move(*file),  *shown,   dropped};
}

bool PlayFeed::Take(std::string_view topic, std::string_view payload, PlayRefusal* reason) {
  // ParsePlayed sets a reason on every path that returns nothing, so this first value is never the
  // one counted.
  PlayRefusal why = PlayRefusal::NotJson;
  std::optional<PlayEntry> entry = ParsePlayed(topic, payload, &why);
  if (!entry) {
    if (reason) *reason = why;
    std::lock_guard<std::mutex> lock(mutex_);
    ++refused_[static_cast<size_t>(why)];
    return false;
  }
  if (entry->dropped_before > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped_ += static_cast<uint64_t>(entry->dropped_before);
  }
  // The store only queues the entry, so true does not mean that it has been written or counted.
  store_.Add(std::move(*entry));
  return true;
}

uint64_t PlayFeed::DroppedByBoards() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

std::array<uint64_t, static_cast<size_t>(PlayRefusal::Count)> PlayFeed::Refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

std::string PlayMetrics(
    const PlayCounters& counters,
    const std::array<uint64_t, static_cast<size_t>(PlayRefusal::Count)>& refused,
    uint64_t dropped_by_boards) {
  auto counter = [](const char* name, const char* help) {
    return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " counter\n";
  };
  std::string text =
      counter("kovane_fleet_played_total", "Played entries counted in the play store.") +
      "kovane_fleet_played_total " + std::to_string(counters.counted) + "\n" +
      counter("kovane_fleet_played_duplicates_total",
              "Played entries dropped as counted already.") +
      "kovane_fleet_played_duplicates_total " + std::to_string(counters.duplicates) + "\n" +
      counter("kovane_fleet_played_lost_total",
              "Played entries dropped because the play store could not be written.") +
      "kovane_fleet_played_lost_total " + std::to_string(counters.lost) + "\n" +
      counter("kovane_fleet_played_dropped_by_boards_total",
              "Pages the boards left out of their played topic while the broker was away.") +
      "kovane_fleet_played_dropped_by_boards_total " + std::to_string(dropped_by_boards) + "\n" +
      counter("kovane_fleet_played_refused_total", "Played messages refused, by reason.");
  for (size_t i = 0; i < refused.size(); ++i)
    text += std::string("kovane_fleet_played_refused_total{reason=\"") +
            PlayRefusalName(static_cast<PlayRefusal>(i)) + "\"} " + std::to_string(refused[i]) +
            "\n";
  return text;
}

}  // namespace remote::fleet_console
