// A thin face over GNU libmicrohttpd: requests in, responses out, on the library's own threads.
// Paths reach the handler exactly as sent (still percent-encoded), so that the router decodes
// each part itself and sees a %00 or %2F for what it is.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <sys/types.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "remote/web/connections.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace remote::web {

struct Request {
  std::string method;
  std::string path;                            // percent-encoded, without the query
  std::map<std::string, std::string> query;    // names and values still percent-encoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string client;  // the peer's numeric address

  // The header's value, empty when absent.
  std::string Header(const std::string& lower_name) const;
};

// The body of an answer that goes on while its writer has more to say (server-sent events).
// The connection sleeps while nothing is queued and costs no thread: what is sent wakes it.
// Every member is safe to call from any thread.
class Stream {
 public:
  // Queues text for the client; false once the client is gone or the stream ended. A client
  // that reads slower than the text comes is left behind: past `cap` bytes queued, its
  // stream ends (an event source connects again and starts afresh).
  bool Send(std::string_view text);
  // Ends the answer after what is queued.
  void End();
  // The client has gone, or the stream ended.
  bool Gone() const;

  static constexpr size_t cap = 256 * 1024;

 private:
  friend struct StreamAccess;  // the server's side (http.cpp)
  // The library's reader: what is queued, up to max bytes; 0 (the connection suspended until
  // the next Send) when nothing is; -1 at the end.
  ssize_t Read(char* buffer, size_t max);
  void Attach(MHD_Connection* connection);
  void Detach();
  void WakeLocked();

  mutable std::mutex mutex_;
  std::string queued_;
  bool ended_ = false;
  bool gone_ = false;
  bool suspended_ = false;
  MHD_Connection* connection_ = nullptr;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set: the body is this stream's, sent as it comes, and `body` is not sent.
  std::shared_ptr<Stream> stream;
};

struct HttpOptions {
  sockaddr_storage address{};
  bool tls = false;
  std::string cert_pem, key_pem;
  unsigned threads = 2;
  // Each connection's buffer for a request's head and the answer's head. The library clears
  // all of it after every request, so its default of 32 kB costs more than the request itself;
  // 8 kB holds any browser's request head (cookies included) many times over.
  size_t connection_memory = 8 * 1024;
  // Room for the 200 viewers of the load benchmark (scripts/bench-web.sh) and a few operators.
  ConnectionLimits limits;
  unsigned timeout_seconds = 10;  // an idle connection is closed after this
  size_t body_cap = 1 << 20;      // larger bodies are answered 413
  // Decides on each new connection by its peer; accepts all when empty.
  std::function<bool(const sockaddr*)> accept;
  // The one request a connection in a log-in slot may make (method, path); the others are
  // answered 503 there.
  std::function<bool(const std::string&, const std::string&)> login_request;
};

class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;
  // Starts listening; nothing (with the reason) when the address cannot be bound.
  static std::unique_ptr<HttpServer> Start(const HttpOptions& options, Handler handler,
                                           std::string* error);
  ~HttpServer();  // stops the threads; requests under way are finished first
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  uint16_t Port() const;

 private:
  explicit HttpServer(Handler handler, const HttpOptions& options);
  struct Callbacks;
  // Cuts the connections whose request is overdue, sleeping until the next deadline.
  void Watch();
  // Wakes the watch when the connection's deadline comes before the one it sleeps until (with
  // connections_mutex_ held). A request's deadline is mostly the latest of all: no wake.
  void Rewatch(const void* connection);

  Handler handler_;
  size_t body_cap_;
  std::function<bool(const sockaddr*)> accept_;
  std::function<bool(const std::string&, const std::string&)> login_request_;
  std::mutex connections_mutex_;
  std::condition_variable connections_changed_;
  ConnectionTable connections_;
  bool stopping_ = false;
  ConnectionTable::Clock::time_point watch_until_ = ConnectionTable::Clock::time_point::max();
  std::thread watchdog_;
  MHD_Daemon* daemon_ = nullptr;
};

// The security headers every response carries.
void AddSecurityHeaders(Response* response);

// The numeric form of a socket address ("127.0.0.1", "::1").
std::string NumericAddress(const sockaddr* address);

}  // namespace remote::web
