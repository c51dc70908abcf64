// The event stream's fan-out.
#include "remote/fleet_console/event_feed.h"

#include <algorithm>

namespace remote::fleet_console {

// Sends each event to the open streams under one lock, so they get events in the same order. The
// list holds weak pointers: whoever called Open owns the stream, and ToAll drops those gone or
// refusing text.
void EventFeed::EndAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::weak_ptr<web::Stream>& held : streams_)
    if (const std::shared_ptr<web::Stream> stream = held.lock()) stream->End();
  streams_.clear();
}

std::shared_ptr<web::Stream> EventFeed::Open() {
  auto stream = std::make_shared<web::Stream>();
  // Queued before the stream joins the list, so it precedes any event; browsers then wait 3000 ms
  // before reconnecting.
  stream->Send("retry: 3000\n\n");
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.push_back(stream);
  return stream;
}

void EventFeed::ToAll(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(streams_, [&](const std::weak_ptr<web::Stream>& held) {
    const std::shared_ptr<web::Stream> stream = held.lock();
    return !stream || !stream->Send(text);
  });
}

void EventFeed::Send(const std::string& name, const std::string& data) {
  ToAll("event: " + name + "\ndata: " + data + "\n\n");
}

// A line starting with a colon is a comment in the event stream format, so pages see no event.
void EventFeed::KeepAlive() { ToAll(": still here\n\n"); }

size_t EventFeed::Streams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streams_.size();
}

}  // namespace remote::fleet_console
