// The console's event streams (server-sent events, GET /api/events): one thread tells every
// open stream of a new status or picture, so that pages learn of a change without asking.
// Each event is "data: STATUS\n\n", STATUS the record of /api/status (with the frame and the
// picture's frame: the page asks for /api/screen.png?frame=N only when N is new).
// While no stream is open the thread sleeps and the board is not asked for pictures.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/board_link.h"
#include "remote/web/http.h"

namespace remote::web {

struct EventTimes {
  // Events come at most this often: a board that changes ten times a second tells each viewer
  // once, with the latest.
  std::chrono::milliseconds gap{1000};
  // The status is sent again this long after the last event though nothing changed: it keeps
  // proxies from taking the stream for a dead one, and lets the page tell a quiet board from
  // one that stopped answering (a comment line would not reach the page's script).
  std::chrono::milliseconds refresh{5000};
};

class EventHub {
 public:
  // status_body: the status record as /api/status sends it, for a snapshot.
  EventHub(BoardLink& link, std::function<std::string(const Snapshot&)> status_body,
           EventTimes times = {});
  ~EventHub();  // ends every stream and stops the thread
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // A new stream, its first event (the status now) already queued.
  std::shared_ptr<Stream> Open();

 private:
  void Run();
  // One event line for the record: "data: {...}\n\n".
  static std::string Event(const std::string& body);

  BoardLink& link_;
  std::function<std::string(const Snapshot&)> status_body_;
  EventTimes times_;
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  // Held by their answers: a stream whose connection is gone is gone here too.
  std::vector<std::weak_ptr<Stream>> streams_;
  bool stopping_ = false;
  bool resend_ = false;  // a stream opened since the last event
  std::thread thread_;
};

}  // namespace remote::web
