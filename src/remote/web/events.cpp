// The event streams' thread: the latest status to every stream, at most once a gap, and again
// when the stream has been quiet for a while.
#include "remote/web/events.h"

#include <algorithm>
#include <optional>

namespace remote::web {
namespace {

using Clock = std::chrono::steady_clock;

// The board builds pictures while a service asked within 5 s (board_link.cpp): asked again
// well within that while a stream is open.
constexpr std::chrono::milliseconds kInterestEvery{2000};
constexpr std::chrono::milliseconds kLongestWait{500};

// Whether two statuses differ in nothing but a running page wait's countdown.
bool OnlyCountdownRan(const std::optional<BoardStatus>& a, const std::optional<BoardStatus>& b) {
  if (!a || !b || a->mode != BoardMode::Running || b->mode != BoardMode::Running) return false;
  BoardStatus later = *b;
  later.countdown = a->countdown;
  return later == *a;
}

// Whether a snapshot tells a page nothing beyond the last one it was told: the same status and
// frames (the uptime the record also carries changes every second, and is no news by itself),
// or a page wait whose countdown ran on, which the page counts down itself: the countdown
// drawn on the control board changes the picture ten times a second and would bring every
// viewer a new picture with every event. The page is told again at the refresh.
bool Same(const Snapshot& a, const Snapshot& b) {
  if (OnlyCountdownRan(a.status, b.status)) return true;
  return a.frame == b.frame && a.picture_frame == b.picture_frame && a.status == b.status;
}

}  // namespace

EventHub::EventHub(BoardLink& link, std::function<std::string(const Snapshot&)> status_body,
                   EventTimes times)
    : link_(link), status_body_(std::move(status_body)), times_(times) {
  thread_ = std::thread([this] { Run(); });
}

EventHub::~EventHub() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::weak_ptr<Stream>& held : streams_)
      if (const std::shared_ptr<Stream> stream = held.lock()) stream->End();
    streams_.clear();
  }
  opened_.notify_all();
  thread_.join();
}

std::string EventHub::Event(const std::string& body) { return "data: " + body + "\n\n"; }

std::shared_ptr<Stream> EventHub::Open() {
  link_.NoteInterest();
  auto stream = std::make_shared<Stream>();
  // The browser waits this long before it connects again after a cut.
  stream->Send("retry: 3000\n" + Event(status_body_(link_.Latest())));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.push_back(stream);
    // The next round tells every stream, the new one included, whatever it says: what the new
    // one was given may be newer than what the others were last told.
    resend_ = true;
  }
  opened_.notify_all();
  return stream;
}

void EventHub::Run() {
  uint64_t seen = 0;
  std::optional<Snapshot> last;
  Clock::time_point last_event{}, last_interest{};
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (streams_.empty()) {
      opened_.wait(lock, [&] { return stopping_ || !streams_.empty(); });
      continue;
    }
    // Not sooner than a gap after the last event: what changes meanwhile goes out together.
    if (opened_.wait_until(lock, last_event + times_.gap, [&] { return stopping_; })) break;
    if (resend_) last.reset();
    resend_ = false;
    lock.unlock();
    Clock::time_point now = Clock::now();
    if (now - last_interest >= kInterestEvery) {
      link_.NoteInterest();
      last_interest = now;
    }
    const Clock::time_point due =
        std::min(last_event + times_.refresh, last_interest + kInterestEvery);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
    // Bounded, so that the end of the console is not kept waiting for the board.
    Snapshot snapshot =
        link_.WaitPublished(&seen, std::clamp(wait, std::chrono::milliseconds(1), kLongestWait));
    now = Clock::now();
    const bool news = !last || !Same(*last, snapshot);
    if (!news && now - last_event < times_.refresh) {
      lock.lock();
      continue;
    }
    const std::string text = Event(status_body_(snapshot));
    last = std::move(snapshot);
    last_event = now;
    lock.lock();
    std::erase_if(streams_, [&](const std::weak_ptr<Stream>& held) {
      const std::shared_ptr<Stream> stream = held.lock();
      return !stream || !stream->Send(text);
    });
  }
}

}  // namespace remote::web
