// The board's run commands as the remote services give them: stop, start, next page. The web
// console's /api/run/stop, /api/run/start, /api/page/next and the fleet's stop, start, next
// all come here, so that both press exactly what an operator at the board would press.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "remote/board_link.h"

namespace remote {

enum class BoardAction : uint8_t { Stop, Start, Next };

struct ActionOutcome {
  bool ok = false;                // the keys were pressed
  std::string refusal;            // when not: why not, in words for the operator
  size_t pressed = 0;             // keys pushed into the board's queue
  std::optional<BoardMode> mode;  // the board's mode the choice was made in (none before the
                                  // board's first status)
};

// Takes the board's mode from its latest status and pushes the keys of the action in
// that mode into the link's queue, or refuses where that mode does not allow it. Any thread;
// never waits for the board.
ActionOutcome RunBoardAction(BoardLink& link, BoardAction action);

}  // namespace remote
