/*
 * Runs an HTTP server on libmicrohttpd and turns its C callbacks into one handler call per
 * complete request. Access is called repeatedly for a request: first to check the head, then to
 * gather the body in a Pending, last to run the handler and queue its answer. An answer with a
 * Stream stays open: Read drains what writers queued and suspends the connection when nothing is
 * left, and Send or End resumes it. The connection table, shared by the library's threads and the
 * watchdog thread, is guarded by connections_mutex_; each Stream has a mutex of its own. Start
 * must succeed before Port is asked, and the destructor joins the watchdog before it stops the
 * daemon.
 */
#include "remote/web/http.h"

#include <microhttpd.h>
#include <netdb.h>

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace remote::web {

// The server's side of a stream: the library reads it, and lets it go with the connection.
struct StreamAccess {
  static ssize_t Read(void* cls, uint64_t, char* buffer, size_t max) {
    return (*static_cast<std::shared_ptr<Stream>*>(cls))->Read(buffer, max);
  }
  // Runs when the library drops the response. Only the server's reference goes: a writer may still
  // hold the stream, so Detach first makes its later Send calls return false.
  static void Free(void* cls) {
    auto* held = static_cast<std::shared_ptr<Stream>*>(cls);
    (*held)->Detach();
    delete held;
  }
  // The C callback carries a plain pointer, so a heap-allocated shared_ptr keeps the stream alive
  // for as long as the response. Attach comes before the response exists, so that the first Read
  // already finds its connection. When creation fails the library never calls Free, hence the call
  // here.
  static MHD_Response* Response(MHD_Connection* connection, std::shared_ptr<Stream> stream) {
    stream->Attach(connection);
    auto* held = new std::shared_ptr<Stream>(std::move(stream));
    MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Read, held, &Free);
    if (!r) Free(held);
    return r;
  }
};

namespace {

// What a connection's request has gathered between the calls of the access handler.
struct Pending {
  std::string body;
  bool login_only = false;  // the connection holds a log-in slot
};

// Null gives an empty string. The lambda takes unsigned char because tolower is undefined for
// negative values, which bytes above 127 would be in a signed char.
std::string Lower(const char* text) {
  std::string out(text ? text : "");
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A name without a value ("?a") is stored with an empty one, and of a repeated name the value
// visited last stays. Returning MHD_YES keeps the iteration going.
MHD_Result CollectPair(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* into = static_cast<std::map<std::string, std::string>*>(cls);
  (*into)[key ? key : ""] = value ? value : "";
  return MHD_YES;
}

// Keys are lowered because Request::Header looks names up exactly as given, in lower case.
MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* into = static_cast<std::map<std::string, std::string>*>(cls);
  (*into)[Lower(key)] = value ? value : "";
  return MHD_YES;
}

// Leaves the text as sent: the router decodes (see the header).
size_t KeepEscaped(void*, MHD_Connection*, char* text) { return std::strlen(text); }

std::string PeerOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info && info->client_addr ? NumericAddress(info->client_addr) : std::string();
}

// Used for handler answers and refusals alike, so both get the security headers. The body is
// copied by the library because response dies on return, while the sending happens later.
MHD_Result Send(MHD_Connection* connection, Response response) {
  AddSecurityHeaders(&response);
  MHD_Response* r = response.stream
                        ? StreamAccess::Response(connection, std::move(response.stream))
                        : MHD_create_response_from_buffer(
                              response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
  if (!r) return MHD_NO;
  if (!response.content_type.empty())
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, response.content_type.c_str());
  for (const auto& [name, value] : response.headers)
    MHD_add_response_header(r, name.c_str(), value.c_str());
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(response.status), r);
  // Gives up our own reference; a queued response is kept by the library until it is sent. If
  // queueing failed, this is the last reference, and a stream is detached through Free.
  MHD_destroy_response(r);
  return queued;
}

// A refusal may go out before the request's body has been read, so the connection is not kept for
// another request.
Response Closing(int status, const char* body) {
  Response r;
  r.status = status;
  r.body = body;
  r.headers.emplace_back("Connection", "close");
  return r;
}

Response TooLarge() {
  return Closing(MHD_HTTP_CONTENT_TOO_LARGE,
                 R"({"error":"body_too_large","message":"the request body is larger than 1 MB"})");
}

// A request head that a proxy in front could frame otherwise than we do, which the library
// lets through: no Host or more than one, or Content-Length headers that disagree.
bool AmbiguousHead(MHD_Connection* connection) {
  struct Seen {
    int hosts = 0;
    // A set, so that repeats of the same text count once: "5" and "5" pass, "5" and "6" are
    // refused. The comparison is of text, so "5" and "05" also disagree. Hosts are counted
    // instead, and two equal ones are still refused.
    std::set<std::string> lengths;
  } seen;
  MHD_get_connection_values(
      connection, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto* into = static_cast<Seen*>(cls);
        const std::string name = Lower(key);
        if (name == "host") ++into->hosts;
        if (name == "content-length") into->lengths.insert(value ? value : "");
        return MHD_YES;
      },
      &seen);
  return seen.hosts != 1 || seen.lengths.size() > 1;
}

ConnectionTable::Clock::time_point Now() { return ConnectionTable::Clock::now(); }

}  // namespace

// A nested struct, so that these static functions, which the C library can call, reach the
// server's private members. Their cls is the HttpServer given in Start.
struct HttpServer::Callbacks {
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* upload_data,
                           size_t* upload_data_size, void** con_cls) {
    auto* self = static_cast<HttpServer*>(cls);
    auto* pending = static_cast<Pending*>(*con_cls);
    // The first call for a request, with only the head read. Pending is stored before any check
    // can refuse, so that Completed finds and frees it in each case.
    if (!pending) {
      *con_cls = pending = new Pending;
      if (AmbiguousHead(connection))
        return Send(
            connection,
            Closing(MHD_HTTP_BAD_REQUEST,
                    R"({"error":"bad_request","expected":"one Host header and one Content-Length",)"
                    R"("message":"a request needs one Host header and one Content-Length"})"));
      {
        std::lock_guard<std::mutex> lock(self->connections_mutex_);
        pending->login_only = self->connections_.LoginOnly(connection);
      }
      // In a log-in slot, a server without a login_request_ refuses everything.
      if (pending->login_only && !(self->login_request_ && self->login_request_(method, url)))
        return Send(connection,
                    Closing(MHD_HTTP_SERVICE_UNAVAILABLE,
                            R"({"error":"busy","message":"the console is busy; try again"})"));
      const char* length =
          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      // Refuses by the announced length before any of the body is taken in. A length equal to the
      // cap passes: with a cap of 1048576, only 1048577 and up get 413.
      if (length && std::strtoull(length, nullptr, 10) > self->body_cap_)
        return Send(connection, TooLarge());
      return MHD_YES;
    }
    if (*upload_data_size != 0) {
      // A body without a length that outgrows the cap: the connection is closed, as no
      // response can be queued while the body still arrives.
      if (pending->body.size() + *upload_data_size > self->body_cap_) return MHD_NO;
      // Setting the size to zero afterwards tells the library that the whole piece was consumed;
      // otherwise it would offer the rest again.
      pending->body.append(upload_data, *upload_data_size);
      *upload_data_size = 0;
      return MHD_YES;
    }
    {
      // A call with no upload data after the first one means the request is complete. The lock is
      // released before the handler runs, so a slow handler holds up neither other connections nor
      // the watchdog.
      std::lock_guard<std::mutex> lock(self->connections_mutex_);
      self->connections_.Arrived(connection);
    }
    Request request;
    request.method = method;
    request.path = url;
    request.body = std::move(pending->body);
    request.client = PeerOf(connection);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectPair, &request.query);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request.headers);
    Response response;
    // An exception must not unwind through the C library's frames. The client gets a fixed text,
    // without the exception's own message.
    try {
      response = self->handler_(request);
    } catch (const std::exception&) {
      response = Response{
          500, "application/json", R"({"error":"internal","message":"internal error"})", {}, {}};
    }
    if (response.stream) {
      std::lock_guard<std::mutex> lock(self->connections_mutex_);
      // A log-in slot may not be held by a stream, so the table is not even asked there. End tells
      // a writer that already shares the stream to stop, since this answer will never carry it.
      if (pending->login_only || !self->connections_.Streaming(connection)) {
        response.stream->End();
        response = Closing(
            MHD_HTTP_SERVICE_UNAVAILABLE,
            R"({"error":"busy","message":"too many event streams; ask for the status instead"})");
      }
    }
    // A log-in slot is given back as soon as its answer is out.
    if (pending->login_only) response.headers.emplace_back("Connection", "close");
    return Send(connection, std::move(response));
  }

  // Ends a request, whether it was answered or broken off, not necessarily its connection.
  // Clearing con_cls lets the next request on a kept-alive connection begin with a fresh Pending.
  static void Completed(void* cls, MHD_Connection* connection, void** con_cls,
                        MHD_RequestTerminationCode) {
    delete static_cast<Pending*>(*con_cls);
    *con_cls = nullptr;
    auto* self = static_cast<HttpServer*>(cls);
    std::lock_guard<std::mutex> lock(self->connections_mutex_);
    self->connections_.Answered(connection, Now());
    self->Rewatch(connection);
  }

  // Called when a connection starts and when it closes. Opening one may name others to be cut to
  // make room; their descriptors come back in cut.
  static void Connection(void* cls, MHD_Connection* connection, void**,
                         MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      std::lock_guard<std::mutex> lock(self->connections_mutex_);
      self->connections_.Closed(connection);
      return;
    }
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    const std::string peer = PeerOf(connection);
    std::vector<int> cut;
    std::lock_guard<std::mutex> lock(self->connections_mutex_);
    self->connections_.Open(connection, peer, info->connect_fd, Now(), &cut);
    // Under the lock: the library closes a socket only after telling us, so each is still
    // the connection's own. Shut, it reads as closed by its peer and the library ends it.
    for (int fd : cut) shutdown(fd, SHUT_RDWR);
    self->Rewatch(connection);
  }

  static MHD_Result Accept(void* cls, const sockaddr* address, socklen_t) {
    auto* self = static_cast<HttpServer*>(cls);
    return !self->accept_ || self->accept_(address) ? MHD_YES : MHD_NO;
  }
};

// True means queued, not delivered. Text that would pass the cap is dropped whole and the stream
// ends, but what was queued before still goes out: with 262000 bytes waiting, 200 more make
// 262200, over the cap of 262144.
bool Stream::Send(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_ || ended_) return false;
  if (queued_.size() + text.size() > cap) {
    ended_ = true;
  } else {
    queued_.append(text);
  }
  WakeLocked();
  return !ended_;
}

// The wake matters: a suspended connection would otherwise never call Read again to learn of the
// end.
void Stream::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  WakeLocked();
}

bool Stream::Gone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return gone_ || ended_;
}

// Resumes a connection suspended by Read: under the stream's lock, so that a resume never
// comes before its suspend, nor after the connection is gone.
void Stream::WakeLocked() {
  if (!suspended_ || !connection_) return;
  suspended_ = false;
  MHD_resume_connection(connection_);
}

// The queue is emptied before the end is reported, so text sent before End is not lost. With 10000
// bytes queued and max 4000, three calls give 4000, 4000 and 2000.
ssize_t Stream::Read(char* buffer, size_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queued_.empty()) {
    const size_t n = std::min(max, queued_.size());
    std::memcpy(buffer, queued_.data(), n);
    queued_.erase(0, n);
    return static_cast<ssize_t>(n);
  }
  if (ended_ || gone_ || !connection_) return MHD_CONTENT_READER_END_OF_STREAM;
  // Returning 0 without suspending would have the library ask again at once, over and over. The
  // flag lets WakeLocked resume exactly once per suspend.
  suspended_ = true;
  MHD_suspend_connection(connection_);
  return 0;
}

void Stream::Attach(MHD_Connection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connection_ = connection;
}

// After this the connection pointer may dangle in the library, so it is cleared under the lock; a
// later End finds nothing to resume.
void Stream::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  gone_ = true;
  connection_ = nullptr;
  suspended_ = false;
}

std::string Request::Header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

HttpServer::HttpServer(Handler handler, const HttpOptions& options)
    : handler_(std::move(handler)),
      body_cap_(options.body_cap),
      accept_(options.accept),
      login_request_(options.login_request),
      connections_(options.limits) {}

// Holds the lock except while waiting. Overdue also sets watch_until_ to the time to sleep until,
// where time_point::max() stands for no deadline. A wake for whatever reason just goes round the
// loop and asks again.
void HttpServer::Watch() {
  std::unique_lock<std::mutex> lock(connections_mutex_);
  while (!stopping_) {
    for (int fd : connections_.Overdue(Now(), &watch_until_)) shutdown(fd, SHUT_RDWR);
    if (watch_until_ == ConnectionTable::Clock::time_point::max()) {
      connections_changed_.wait(lock);
    } else {
      connections_changed_.wait_until(lock, watch_until_);
    }
  }
}

// Lowers watch_until_ itself, so that further connections with later deadlines do not wake the
// watchdog again.
void HttpServer::Rewatch(const void* connection) {
  const ConnectionTable::Clock::time_point deadline = connections_.DeadlineOf(connection);
  if (deadline >= watch_until_) return;
  watch_until_ = deadline;
  connections_changed_.notify_one();
}

std::unique_ptr<HttpServer> HttpServer::Start(const HttpOptions& options, Handler handler,
                                              std::string* error) {
  // The constructor is private, so make_unique cannot be used. The server lives on the heap
  // because its address is handed to the callbacks and must not change.
  std::unique_ptr<HttpServer> server(new HttpServer(std::move(handler), options));
  // Suspend and resume: a stream's connection sleeps while it has nothing to send.
  unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
  if (options.address.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  if (options.tls) {
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
      *error = "this libmicrohttpd has no TLS";
      return nullptr;
    }
    flags |= MHD_USE_TLS;
  }
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr_storage*>(&options.address)},
      {MHD_OPTION_THREAD_POOL_SIZE, options.threads, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(options.connection_memory),
       nullptr},
      // The library's own caps stand behind ours (connections.h), which make room by closing
      // waiting connections: a closed one lingers a moment, so these have room to spare.
      {MHD_OPTION_CONNECTION_LIMIT,
       static_cast<intptr_t>(
           2 * (options.limits.total + options.limits.login_slots + options.limits.streams)),
       nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT,
       static_cast<intptr_t>(2 * (options.limits.per_address + options.limits.streams_per_address)),
       nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, options.timeout_seconds, nullptr},
      {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&KeepEscaped), nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Callbacks::Completed),
       server.get()},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Callbacks::Connection),
       server.get()},
  };
  if (options.tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options.cert_pem.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options.key_pem.c_str())});
  }
  // The library reads the array up to this entry, so it has to stay last, after the TLS items.
  items.push_back({MHD_OPTION_END, 0, nullptr});
  const uint16_t port =
      ntohs(options.address.ss_family == AF_INET6
                ? reinterpret_cast<const sockaddr_in6*>(&options.address)->sin6_port
                : reinterpret_cast<const sockaddr_in*>(&options.address)->sin_port);
  // Callbacks may run on the library's threads before this returns, so whatever they use must
  // already be set by the constructor.
  server->daemon_ =
      MHD_start_daemon(flags, port, &Callbacks::Accept, server.get(), &Callbacks::Access,
                       server.get(), MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!server->daemon_) {
    *error = "cannot listen on the address (in use, or not this machine's)";
    return nullptr;
  }
  // Started only once the daemon runs, so a failed Start leaves no thread to join. Connections
  // that arrived meanwhile are not missed: Watch asks the table before its first sleep.
  server->watchdog_ = std::thread([raw = server.get()] { raw->Watch(); });
  return server;
}

HttpServer::~HttpServer() {
  if (watchdog_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(connections_mutex_);
      // Set under the lock, so that the change cannot fall between the watchdog's check of the
      // flag and its wait, where the notify would be lost.
      stopping_ = true;
    }
    connections_changed_.notify_one();
    watchdog_.join();
  }
  // Stopping the daemon can still call Completed and Connection, which use the table, the mutex
  // and the condition variable; these members outlive the destructor's body.
  if (daemon_) MHD_stop_daemon(daemon_);
}

// The port really bound, which matters when the address asked for port 0; 0 when the library
// cannot tell.
uint16_t HttpServer::Port() const {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

// Appends without looking for headers of the same name, so a handler that sets one of these itself
// sends it twice.
void AddSecurityHeaders(Response* response) {
  response->headers.emplace_back("Content-Security-Policy",
                                 "default-src 'self'; frame-ancestors 'none'");
  response->headers.emplace_back("X-Content-Type-Options", "nosniff");
  response->headers.emplace_back("Referrer-Policy", "no-referrer");
  response->headers.emplace_back("Cache-Control", "no-store");
}

// Makes no name lookup, so it does not wait on DNS. A family other than AF_INET6 is measured as
// IPv4, and a failed conversion gives an empty string.
std::string NumericAddress(const sockaddr* address) {
  char host[NI_MAXHOST] = "";
  const socklen_t length =
      address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return host;
}

}  // namespace remote::web
