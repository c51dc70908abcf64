// The board's status as its services see it: what the main thread is waiting for, the programme
// and page in hand, the settings, the schedule's rule, the screen's mode, the folder the web
// console lists and what keeps the board from its programme. A value, built by the board when
// its state changed and handed over in the link's snapshot; it becomes JSON only where it leaves
// the process (the web's /api/status, the fleet's status topic), by StatusJson alone, so that
// both write the same record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace remote {

// What the board's main thread waits for: a page's wait, its pause, the main menu's wait for a
// command; Other for everything else (start-up, the title screen, the other menus, a dialog).
enum class BoardMode : uint8_t { Running, Paused, Menu, Other };

// The mode's word in the status record: "running", "paused", "menu", "other".
std::string_view ModeWord(BoardMode mode);
// The mode a word names; nothing for a word that names none.
std::optional<BoardMode> ModeByWord(std::string_view word);

enum class ScreenMode : uint8_t { Text, Graphics };

struct BoardSettings {
  int size = 0;       // magnification 1-8
  int page_time = 0;  // tenths of a second
  int fg = 0;         // colour numbers 0-15
  int bg = 0;
  bool operator==(const BoardSettings&) const = default;
};

struct BoardStatus {
  BoardMode mode = BoardMode::Other;
  std::string programme;  // UTF-8, as every text here
  // Only within a run (Running or Paused): the news file, its page from 1 (none before the
  // run's first page), the page wait's countdown in tenths of a second.
  std::optional<std::string> news;
  std::optional<int> page;
  std::optional<int> countdown;
  uint32_t pages_shown = 0;  // pages revealed since the board started
  BoardSettings settings;
  std::optional<std::string> schedule;  // the schedule's rule in force; none without a schedule
  ScreenMode screen = ScreenMode::Text;
  std::string folder;   // the folder the web console lists; empty: the record names none
  std::string problem;  // what keeps the board from its programme; empty: nothing does
  std::string release;  // the content release its programme's folder links to; empty: none
  std::string version;  // the program's version ("0.1.0"); empty: the record names none
  int64_t started = 0;  // when the board started, in seconds since 1970 (UTC); 0: not said

  bool operator==(const BoardStatus&) const = default;
};

// The status record as JSON, one object with its fields in name order; a text that is not UTF-8
// is written with U+FFFD in place of its bad bytes.
std::string StatusJson(const BoardStatus& status);

// The web's form: the record (none before the board's first snapshot) with the snapshot's frame
// and the frame of its picture beside the status's own fields, and how long the board has run
// at `now` (seconds since 1970) as uptime_s when the record says when it started.
std::string StatusJson(const std::optional<BoardStatus>& status, uint64_t frame,
                       uint64_t picture_frame, int64_t now = 0);

}  // namespace remote
