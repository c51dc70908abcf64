// The record of a page that ended, as the board publishes it on kovane/ID/played: the fields of
// its journal line, and beside them "board" (its id), "seq" (the page's number since the
// process started, from 1) and "started" (when the process started, as in the status), which
// together name the page once and for all: a store drops what QoS 1 delivers twice. "dropped":
// N on the first record after N pages were dropped from the full queue while the broker was
// away.
#pragma once
#include <cstdint>
#include <string>

#include "remote/board_link.h"

namespace remote::fleet {

// At most this many ended pages wait for the broker; past it the oldest are dropped.
inline constexpr size_t kPlayedKept = 1000;

// started: seconds since 1970, 0 when unknown (then left out).
std::string PlayedJson(const remote::PlayedPage& page, const std::string& board_id, int64_t started,
                       uint64_t dropped_before);

}  // namespace remote::fleet
