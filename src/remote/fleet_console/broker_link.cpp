// The console's broker session, driven by a loop of its own as the board's is, so that every
// failure leads to another attempt after the back-off delay.
#include "remote/fleet_console/broker_link.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace remote::fleet_console {
namespace {

using namespace std::chrono_literals;

constexpr int kLoopTimeoutMs = 500;  // how soon the loop sees Stop
constexpr auto kSessionHeld = 60s;   // a session this long resets the reconnect delay
// Checked after each pass of the loop, so an attempt can last up to one loop timeout longer.
constexpr auto kHandshakeTimeout = 15s;
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

// Every board's topics the console follows, each with its QoS. The retained topics at QoS 0:
// what a board said while the console was away is not queued for it, as every subscription
// (made again at each session) brings their latest copy anyway. Replies and played entries at
// QoS 1, so that those published while the console was away are kept for it.
struct Subscription {
  const char* topic;
  int qos;
};
constexpr Subscription kSubscriptions[] = {
    {"kovane/+/status", 0}, {"kovane/+/online", 0},  {"kovane/+/reply", 1},
    {"kovane/+/screen", 0}, {"kovane/+/picture", 0}, {"kovane/+/played", 1},
};

// For MOSQ_ERR_ERRNO the cause is in errno, so call this straight after the failing call, before
// anything else can overwrite it.
std::string Describe(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

// libmosquitto takes null, not an empty string, as "not given".
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

BrokerLink::BrokerLink(BrokerOptions options, OnMessage on_message, OnChange on_change, Logger log)
    : options_(std::move(options)),
      on_message_(std::move(on_message)),
      on_change_(std::move(on_change)),
      log_(std::move(log)) {
  if (options_.client_id.empty())
    options_.client_id =
        options_.credentials.username.empty() ? "kovane-fleet" : options_.credentials.username;
}

// The thread has to be joined first, as Loop works on mosq_ until it ends.
BrokerLink::~BrokerLink() {
  Stop();
  if (mosq_) mosquitto_destroy(mosq_);
}

// Call it once per link: it creates the session and the thread, and blanks the password it has
// handed over. The callbacks are set before the thread starts, so no event can arrive without
// them.
bool BrokerLink::Start(std::string* error) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  // A persistent session: the broker keeps the subscriptions and the QoS-1 messages that come
  // while the console is away.
  mosq_ = mosquitto_new(options_.client_id.c_str(), false, this);
  if (!mosq_) {
    *error = "cannot create an MQTT session: " + Describe(MOSQ_ERR_ERRNO);
    return false;
  }
  // Tells the library that several threads use this session: Loop drives it while Publish may be
  // called from another thread.
  mosquitto_threaded_set(mosq_, true);
  mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_connect_callback_set(mosq_, &BrokerLink::OnConnect);
  mosquitto_message_callback_set(mosq_, &BrokerLink::OnMessageCb);
  fleet::Credentials& c = options_.credentials;
  if (options_.broker.tls) {
    // The system's certificates stand in only when the credentials name neither a CA file nor a CA
    // folder. With a CA file alone, capath is null and only that file is used.
    const char* capath = c.cafile.empty() && c.capath.empty() ? kSystemCaPath : OrNull(c.capath);
    const int rc = mosquitto_tls_set(mosq_, OrNull(c.cafile), capath, OrNull(c.certfile),
                                     OrNull(c.keyfile), nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      *error = "cannot use the TLS files of the credentials file: " + Describe(rc);
      return false;
    }
  } else {
    log_(
        "warning: the fleet's status and commands cross the network in the clear (mqtt://); "
        "use mqtts:// outside a trusted network");
  }
  if (!c.username.empty()) {
    mosquitto_username_pw_set(mosq_, c.username.c_str(), OrNull(c.password));
    std::fill(c.password.begin(), c.password.end(), '\0');
    c.password.clear();
  }
  thread_ = std::thread(&BrokerLink::Loop, this);
  return true;
}

// Waits for the link's thread, so it must not be called from one of the link's callbacks. A second
// call finds nothing to join and returns. stopping_ is not set back, so a stopped link stays
// stopped.
void BrokerLink::Stop() {
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the mutex keeps the wake-up from slipping between Loop's test of it
    // and its wait, which would cost the whole back-off delay.
    std::lock_guard<std::mutex> lock(stop_mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  thread_.join();
}

bool BrokerLink::Publish(const std::string& topic, const std::string& payload) {
  // Without this test the library could queue a command and send it at a later session, after the
  // caller had given up on it. True means only that the library took the message, not that a board
  // received it.
  if (!connected_) return false;
  return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                           payload.data(), 1, false) == MOSQ_ERR_SUCCESS;
}

BrokerState BrokerLink::State() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return state_;
}

void BrokerLink::SetState(bool connected, const std::string& error) {
  BrokerState now;
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    // A failed attempt with the same code as the last one changes nothing and is not reported;
    // since then keeps the time the link went down.
    if (state_.connected == connected && (connected || state_.last_error == error)) return;
    if (connected && ever_connected_) ++state_.reconnects;
    state_.connected = connected;
    state_.since = std::chrono::system_clock::now();
    // A new session passes an empty error, so the last failure stays readable while connected.
    if (!error.empty()) state_.last_error = error;
    now = state_;
  }
  // Called with the copy and without the lock, so that the callback can call State() without a
  // deadlock.
  on_change_(now);
}

// Each turn of the outer loop is one attempt: connect, drive the library until it fails, report,
// then wait. OnConnect and OnMessageCb run inside mosquitto_loop on this thread. code is the short
// cause kept in the state, failure the text for the log.
void BrokerLink::Loop() {
  const fleet::BrokerUrl& b = options_.broker;
  std::string last_failure;
  while (!stopping_) {
    int rc = mosquitto_connect_async(mosq_, b.host.c_str(), b.port, options_.keepalive_s);
    std::string failure = rc == MOSQ_ERR_SUCCESS ? "" : Describe(rc);
    std::string code = "cannot_reach";
    const auto give_up = std::chrono::steady_clock::now() + kHandshakeTimeout;
    while (rc == MOSQ_ERR_SUCCESS && !stopping_) {
      rc = mosquitto_loop(mosq_, kLoopTimeoutMs, 1);
      failure = Describe(rc);
      if (rc == MOSQ_ERR_CONN_REFUSED || rc == MOSQ_ERR_AUTH) code = "refused";
      // Once the session was up its end is "lost", whatever error ended it; the handshake limit
      // applies only before that.
      if (connected_) {
        code = "lost";
      } else if (std::chrono::steady_clock::now() > give_up) {
        failure = "no answer to the handshake";
        break;
      }
    }
    if (connected_.exchange(false) && !stopping_) {
      log_("lost the broker: " + failure);
      // A shorter session leaves the delay growing, so a broker that accepts and drops the link at
      // once is not called in a tight loop.
      if (std::chrono::steady_clock::now() - session_start_ >= kSessionHeld) backoff_.Reset();
    }
    if (stopping_) break;
    SetState(false, code);
    const auto delay = backoff_.Next();
    // The same failure is logged once, not at each attempt; a different cause is logged again.
    if (failure != last_failure) {
      log_("cannot reach the broker " + b.host + ":" + std::to_string(b.port) + ": " + failure +
           "; trying again with a growing delay (now " + std::to_string(delay.count()) + " s)");
      last_failure = failure;
    }
    std::unique_lock<std::mutex> lock(stop_mutex_);
    stop_cv_.wait_for(lock, delay, [&] { return stopping_.load(); });
  }
  mosquitto_disconnect(mosq_);
}

void BrokerLink::OnConnect(mosquitto* m, void* self, int rc) {
  auto* link = static_cast<BrokerLink*>(self);
  if (rc != 0) {
    link->log_(std::string("the broker refused the session: ") + mosquitto_connack_string(rc));
    link->SetState(false, "refused");
    return;
  }
  // Done at every session, which also brings the retained messages again.
  for (const Subscription& s : kSubscriptions) mosquitto_subscribe(m, nullptr, s.topic, s.qos);
  link->session_start_ = std::chrono::steady_clock::now();
  link->connected_ = true;
  link->log_("connected to the broker " + link->options_.broker.host + ":" +
             std::to_string(link->options_.broker.port) + " as " + link->options_.client_id);
  link->SetState(true, "");
  // Set after SetState, which counts a reconnect only when this is already true: the first session
  // leaves reconnects at 0, the second makes it 1.
  link->ever_connected_ = true;
}

void BrokerLink::OnMessageCb(mosquitto*, void* self, const mosquitto_message* message) {
  if (!message->topic) return;
  // Copied because the library frees the message after the callback. An empty payload becomes an
  // empty string, which the board table reads as a cleared topic.
  std::string payload(static_cast<const char*>(message->payload),
                      static_cast<size_t>(message->payloadlen));
  static_cast<BrokerLink*>(self)->on_message_(message->topic, std::move(payload), message->retain);
}

}  // namespace remote::fleet_console
