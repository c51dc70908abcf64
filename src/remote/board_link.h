// The two doors between the single-threaded board and the threads of the remote services (the
// web console, the fleet link): a published snapshot to read (the picture and the typed
// status), a key queue to write. The board's
// main thread publishes; the services never touch the system's state, they read the latest
// snapshot and push keys. Every member is safe to call from any thread.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "remote/board_status.h"
#include "remote/web/journal.h"

namespace remote {

// The screen as the window shows it: graphics mode 640x480, text mode 640x400 (drawn with the
// loaded font), as colour numbers 0-15 through a 16-entry palette of 0xRRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width * height colour numbers, row after row
  std::array<uint32_t, 16> rgb{};
};

// A page that ended, for the fleet: its journal entry and its number among the pages that ended
// since the process started (from 1; a gap is a page dropped from a full queue).
struct PlayedPage {
  uint64_t seq = 0;
  web::JournalEntry entry;
};

// The played pages taken at once, oldest first, and how many were dropped before them.
struct PlayedBatch {
  std::vector<PlayedPage> pages;
  uint64_t dropped = 0;
};

struct Snapshot {
  uint64_t frame = 0;                      // grows with every presented change of the screen
  std::shared_ptr<const Picture> picture;  // may lag `frame` while nobody asks for pictures
  uint64_t picture_frame = 0;              // the frame `picture` shows (its ETag on the web)
  std::optional<BoardStatus> status;       // none until the board's first turn
};

class BoardLink {
 public:
  // Main thread, after presenting a change. Replaces the snapshot and wakes WaitNewer.
  void Publish(Snapshot snapshot);
  // Any thread: the latest snapshot (a copy of shared pointers; cheap).
  Snapshot Latest() const;
  // Any thread: blocks until a snapshot newer than `frame` is published or the timeout passes;
  // returns the latest either way.
  Snapshot WaitNewer(uint64_t frame, std::chrono::milliseconds timeout) const;
  // Any thread: blocks until a snapshot is published after the one *seen counts (the status
  // may change with the frame unchanged) or the timeout passes; the latest either way, with
  // *seen set to its count.
  Snapshot WaitPublished(uint64_t* seen, std::chrono::milliseconds timeout) const;

  // Services say they want pictures; the board skips building one while nobody asked in the
  // last few seconds, so a console nobody looks at costs nothing. The first note after a quiet
  // spell wakes the board (the wake hook), so that it builds one at once.
  void NoteInterest();
  bool PicturesWanted() const;

  // Service threads: BIOS key codes (scan code << 8 | character) for the board's keyboard, in
  // order. Calls the wake hook so that a host asleep in its wait takes them at once. The board
  // offers them to the machine's key port, whose capacity and overflow rule hold for them as
  // for the window's keys (machine/conio/key_port.h).
  void PushKeys(const std::vector<uint16_t>& keys);
  // Main thread, from the host's waits: the keys pushed since the last call.
  std::vector<uint16_t> TakeKeys();
  // Set once by the host before any service starts.
  void SetWakeHook(std::function<void()> wake);

  // Service threads: ask the board to read its programme again from its first entry at its
  // next page end (a new release behind the programme's name takes effect at once). Wakes the
  // host like a key. The main thread takes the ask (true once per ask) and hands it to the
  // system, whose run heeds it at its next page end.
  void RequestReload();
  bool TakeReload();

  // A service thread asks for one picture of the screen as it stands, once, whether or not
  // anyone noted interest (a fleet's thumbnail every few seconds costs the board one picture
  // then, not one per change). Wakes the host; the main thread takes the ask (true once).
  void RequestPicture();
  bool TakePictureAsk();

  // The fleet link asks for the pages that end (before the board starts); until then the board
  // keeps none. At most `capacity` wait to be taken: past that the oldest are dropped and
  // counted, so a board whose broker is away for a week holds a bounded queue.
  void WantPlayed(size_t capacity);
  bool PlayedWanted() const { return played_capacity_.load() > 0; }
  // Main thread, when a page ends: numbers the entry and queues it (nothing when unwanted).
  void PushPlayed(web::JournalEntry entry);
  // Service thread: every queued page, and the count of those dropped since the last take.
  PlayedBatch TakePlayed();

 private:
  void WakeBoard();

  mutable std::mutex mutex_;
  mutable std::condition_variable newer_;
  Snapshot latest_;
  uint64_t published_ = 0;  // snapshots published so far
  std::vector<uint16_t> keys_;
  std::function<void()> wake_;
  std::atomic<int64_t> interest_ms_{-1'000'000};
  std::atomic<bool> reload_{false};
  std::atomic<bool> picture_ask_{false};
  std::atomic<size_t> played_capacity_{0};
  std::mutex played_mutex_;  // apart from mutex_: a page's end never waits for a snapshot copy
  std::deque<PlayedPage> played_;
  uint64_t played_seq_ = 0;
  uint64_t played_dropped_ = 0;
};

// The one link of the process (services and hosts share it). The executable's alone: the
// remote module serves the link it is handed (remote/module.h).
BoardLink& Link();

}  // namespace remote
