// The fleet console's event stream (server-sent events, GET /api/events): named events
// ("board", "gone", "broker", "reply") to every open stream as they happen. Each stream is the
// web server's Stream: a client that reads too slowly is cut and connects again.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remote/web/http.h"

namespace remote::fleet_console {

class EventFeed {
 public:
  ~EventFeed() { EndAll(); }
  // Ends every stream (before the server stops: it waits for the answers under way).
  void EndAll();
  // A new stream, first told how soon to connect again after a cut.
  std::shared_ptr<web::Stream> Open();
  // "event: NAME\ndata: DATA\n\n" to every open stream; data is one line of JSON.
  void Send(const std::string& name, const std::string& data);
  // A comment line every stream's proxies see as traffic.
  void KeepAlive();
  size_t Streams() const;

 private:
  void ToAll(const std::string& text);

  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<web::Stream>> streams_;  // held by their answers
};

}  // namespace remote::fleet_console
