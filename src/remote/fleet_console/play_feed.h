// The feed of the play store: each kovane/ID/played message (one ended page of a board's
// journal, as JSON) turned into a store entry. Everything in it comes from a board and is
// untrusted: a message that is no JSON object, lacks a field, has one of a wrong type, out of
// range, a name too long or with control characters, or one naming another board than its topic, is refused and counted by reason.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "remote/fleet_console/play_store.h"

namespace remote::fleet_console {

// Why a played message was refused; the names are the metrics' labels.
enum class PlayRefusal {
  Topic,       // not kovane/ID/played with a valid id
  TooBig,      // past kMaxPlayedBytes
  NotJson,     // no JSON object
  Missing,     // a field the count needs is absent
  WrongType,   // a field of another type
  OutOfRange,  // a number out of its range, a time not of the journal's form
  BadText,     // a name too long or holding control characters
  OtherBoard,  // "board" names another board than the topic
  Count
};
const char* PlayRefusalName(PlayRefusal reason);

inline constexpr size_t kMaxPlayedBytes = 64 * 1024;  // a journal line is a few hundred bytes
inline constexpr size_t kMaxFileName = 255;           // bytes of UTF-8
inline constexpr int64_t kMaxShownMs = 7LL * 24 * 3600 * 1000;  // a page held for a week

// The subscription of the feed, and the board of a topic under it (nothing when the topic is
// not kovane/ID/played with a valid board id).
inline constexpr const char* kPlayedTopics = "kovane/+/played";
std::optional<std::string> PlayedBoard(std::string_view topic);

// The entry a message carries, or the reason it is refused.
std::optional<PlayEntry> ParsePlayed(std::string_view topic, std::string_view payload,
                                     PlayRefusal* reason);

// Parses each message and hands what it carries to the store; counts the refusals.
class PlayFeed {
 public:
  explicit PlayFeed(PlayStore& store) : store_(store) {}
  // One message from the broker (any thread). True when it was handed to the store; else
  // false with the reason.
  bool Take(std::string_view topic, std::string_view payload, PlayRefusal* reason = nullptr);
  // Messages refused, by reason.
  std::array<uint64_t, static_cast<size_t>(PlayRefusal::Count)> Refused() const;
  // Pages the boards said they left out of their played topic (a full queue while the broker
  // was away): their journals hold them, the store cannot.
  uint64_t DroppedByBoards() const;

 private:
  PlayStore& store_;
  mutable std::mutex mutex_;
  std::array<uint64_t, static_cast<size_t>(PlayRefusal::Count)> refused_{};
  uint64_t dropped_ = 0;
};

// The feed's and the store's counters in Prometheus' text format, for /metrics:
// kovane_fleet_played_total (entries counted), ..._duplicates_total, ..._lost_total and
// ..._refused_total{reason="..."} (every reason, zeros included) and
// ..._dropped_by_boards_total.
std::string PlayMetrics(
    const PlayCounters& counters,
    const std::array<uint64_t, static_cast<size_t>(PlayRefusal::Count)>& refused,
    uint64_t dropped_by_boards);

}  // namespace remote::fleet_console
