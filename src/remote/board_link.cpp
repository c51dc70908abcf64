// The board link: a mutex around the latest snapshot and the pushed keys, another around the
// pages that ended.
#include "remote/board_link.h"

#include <iterator>

namespace remote {
namespace {

// Pictures are built while a service asked for one within this time.
constexpr int64_t kInterestWindowMs = 5000;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void BoardLink::Publish(Snapshot snapshot) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = std::move(snapshot);
    ++published_;
  }
  newer_.notify_all();
}

Snapshot BoardLink::Latest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return latest_;
}

Snapshot BoardLink::WaitNewer(uint64_t frame, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  newer_.wait_for(lock, timeout, [&] { return latest_.frame > frame; });
  return latest_;
}

Snapshot BoardLink::WaitPublished(uint64_t* seen, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  newer_.wait_for(lock, timeout, [&] { return published_ != *seen; });
  *seen = published_;
  return latest_;
}

// The board's wake hook, called with the lock released.
void BoardLink::WakeBoard() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = wake_;
  }
  if (wake) wake();
}

void BoardLink::NoteInterest() {
  const bool was_wanted = PicturesWanted();
  interest_ms_.store(SteadyMs(), std::memory_order_relaxed);
  // A board idle in a wait with no deadline (a menu) builds the picture at its next turn: wake
  // it, once per spell of interest.
  if (was_wanted) return;
  WakeBoard();
}

bool BoardLink::PicturesWanted() const {
  return SteadyMs() - interest_ms_.load(std::memory_order_relaxed) < kInterestWindowMs;
}

void BoardLink::PushKeys(const std::vector<uint16_t>& keys) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  WakeBoard();
}

std::vector<uint16_t> BoardLink::TakeKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint16_t> taken;
  taken.swap(keys_);
  return taken;
}

void BoardLink::RequestReload() {
  reload_.store(true);
  WakeBoard();
}

bool BoardLink::TakeReload() { return reload_.exchange(false); }

void BoardLink::RequestPicture() {
  picture_ask_.store(true);
  WakeBoard();
}

bool BoardLink::TakePictureAsk() { return picture_ask_.exchange(false); }

void BoardLink::WantPlayed(size_t capacity) { played_capacity_.store(capacity); }

void BoardLink::PushPlayed(web::JournalEntry entry) {
  const size_t capacity = played_capacity_.load();
  if (capacity == 0) return;
  std::lock_guard<std::mutex> lock(played_mutex_);
  played_.push_back({++played_seq_, std::move(entry)});
  while (played_.size() > capacity) {
    played_.pop_front();
    ++played_dropped_;
  }
}

PlayedBatch BoardLink::TakePlayed() {
  PlayedBatch batch;
  std::lock_guard<std::mutex> lock(played_mutex_);
  batch.pages.assign(std::make_move_iterator(played_.begin()),
                     std::make_move_iterator(played_.end()));
  played_.clear();
  batch.dropped = played_dropped_;
  played_dropped_ = 0;
  return batch;
}

void BoardLink::SetWakeHook(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

}  // namespace remote
