// The fleet link's session: libmosquitto driven by a loop of our own, so that every failure,
// even those after which mosquitto_loop_forever would give up (a failed name lookup, a TLS
// error while the broker restarts), leads to another attempt after the back-off delay.
#include "remote/fleet/fleet_link.h"

#include <mosquitto.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/png_file.h"
#include "remote/fleet/played.h"
#include "remote/fleet/screen_feed.h"
#include "remote/fleet/status_change.h"
#include "remote/fleet/topics.h"

namespace remote::fleet {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr int kQos = 1;
constexpr auto kStatusInterval = 1s;     // at most one status a second
constexpr auto kStatusWakeUp = 500ms;    // the status thread's longest sleep: how soon it sees Stop
constexpr auto kStopGrace = 2s;          // time for the last words to leave on Stop
constexpr int kLoopTimeoutMs = 1000;     // mosquitto_loop wakes at least this often (keep-alive)
constexpr auto kSessionHeld = 60s;       // a session this long resets the reconnect delay
constexpr auto kHandshakeTimeout = 15s;  // a broker that takes the connection but never answers
constexpr const char* kSystemCaPath = "/etc/ssl/certs";
constexpr auto kFeedWakeUp = 500ms;  // the feed thread's longest sleep: played pages wait no longer
constexpr auto kPictureWakeUp = 100ms;  // ... while a picture is asked for
constexpr auto kPictureWait = 3s;       // a board that drew nothing in this time refuses "picture"

int64_t SteadyMs() {
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string Describe(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// libmosquitto 2.0 takes a TLS handshake's failed write (the broker refused or reset the
// connection) for "not done yet" and then finds the dead socket readable at once, for ever: a
// loop that spins at full speed and never tries again. A hung-up socket before the session is
// up is therefore taken as a failed attempt here.
bool HungUp(int fd) {
  if (fd < 0) return true;
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace

void FleetLink::LogToStderr(const std::string& line) {
  std::fprintf(stderr, "kovane: fleet: %s\n", line.c_str());
}

FleetLink::FleetLink(FleetConfig config, remote::BoardLink& board, CommandSink& sink, Logger log)
    : config_(std::move(config)), board_(board), sink_(sink), log_(std::move(log)) {
  status_topic_ = BoardTopic(config_.board_id, "status");
  online_topic_ = BoardTopic(config_.board_id, "online");
  cmd_topic_ = BoardTopic(config_.board_id, "cmd");
  reply_topic_ = BoardTopic(config_.board_id, "reply");
  screen_topic_ = BoardTopic(config_.board_id, "screen");
  picture_topic_ = BoardTopic(config_.board_id, "picture");
  played_topic_ = BoardTopic(config_.board_id, "played");
}

FleetLink::~FleetLink() {
  Stop();
  if (mosq_) mosquitto_destroy(mosq_);
}

bool FleetLink::Start(std::string* error) {
  if (mosq_) {
    *error = "the fleet link is already started";
    return false;
  }
  InitLibraryOnce();
  std::string client_id = "kovane-" + config_.board_id;
  mosq_ = mosquitto_new(client_id.c_str(), true, this);
  if (!mosq_) {
    *error = "cannot create an MQTT session: " + Describe(MOSQ_ERR_ERRNO);
    return false;
  }
  // Publishing from the status thread while the network thread sleeps in select().
  mosquitto_threaded_set(mosq_, true);
  // A reply is one small packet: without this, Nagle's algorithm holds it back for the broker's
  // delayed acknowledgement of the previous one (about 40 ms per command on Linux).
  mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_connect_callback_set(mosq_, &FleetLink::OnConnect);
  mosquitto_message_callback_set(mosq_, &FleetLink::OnMessage);
  mosquitto_publish_callback_set(mosq_, &FleetLink::OnPublish);
  Credentials& c = config_.credentials;
  if (config_.broker.tls) {
    const char* capath = c.cafile.empty() && c.capath.empty() ? kSystemCaPath : OrNull(c.capath);
    int rc = mosquitto_tls_set(mosq_, OrNull(c.cafile), capath, OrNull(c.certfile),
                               OrNull(c.keyfile), nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      *error = "cannot use the TLS files of the credentials file: " + Describe(rc);
      return false;
    }
  } else {
    log_(
        "warning: " + std::string(c.password.empty() ? "" : "the password and ") +
        "the board's status cross the network in the clear (mqtt://); use mqtts:// outside a trusted network");
  }
  if (!c.username.empty()) {
    mosquitto_username_pw_set(mosq_, c.username.c_str(), OrNull(c.password));
    // libmosquitto keeps its own copy; ours need not linger.
    std::fill(c.password.begin(), c.password.end(), '\0');
    c.password.clear();
  }
  mosquitto_will_set(mosq_, online_topic_.c_str(), static_cast<int>(std::strlen(kVanished)),
                     kVanished, kQos, true);
  board_.WantPlayed(kPlayedKept);
  network_ = std::thread(&FleetLink::NetworkLoop, this);
  status_ = std::thread(&FleetLink::StatusLoop, this);
  feed_ = std::thread(&FleetLink::FeedLoop, this);
  return true;
}

void FleetLink::Stop() {
  if (!network_.joinable()) return;
  stop_deadline_ms_ = SteadyMs() + duration_cast<milliseconds>(kStopGrace).count();
  {
    std::lock_guard<std::mutex> lock(stop_mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  if (connected_) {
    PublishPlayed();  // the last page, ended as the program stops, leaves before the goodbye
    SayGoodbye();
  }
  // Otherwise a session still being set up is not cut off here (the broker, having taken its
  // CONNECT, would send the Last Will): it says its goodbye once answered (SessionAnswered), or
  // the network loop gives up at the deadline.
  status_.join();
  feed_.join();
  network_.join();
}

// The DISCONNECT waits for the goodbye's acknowledgement. Sent at once behind it, the board
// closed its socket while acknowledgements of its last status (or of the goodbye itself) were
// still coming: the closed socket answers them with a reset, and a broker that sees the reset
// before it has read the DISCONNECT takes the session for lost and publishes the Last Will over
// the "0". Once "0" is acknowledged the broker has answered everything sent before it, and with
// the commands unsubscribed first it has nothing more to send.
void FleetLink::SayGoodbye() {
  std::lock_guard<std::mutex> lock(publish_mutex_);
  if (goodbye_said_) return;
  goodbye_said_ = true;
  mosquitto_unsubscribe(mosq_, nullptr, cmd_topic_.c_str());
  mosquitto_unsubscribe(mosq_, nullptr, kAllCommandsTopic);
  int mid = 0;
  if (mosquitto_publish(mosq_, &mid, online_topic_.c_str(), static_cast<int>(std::strlen(kStopped)),
                        kStopped, kQos, true) == MOSQ_ERR_SUCCESS) {
    goodbye_mid_ = mid;
  } else {
    mosquitto_disconnect(mosq_);
  }
  // With no acknowledgement the network loop ends the session at the stop deadline.
}

void FleetLink::OnPublish(mosquitto*, void* self, int mid) {
  static_cast<FleetLink*>(self)->Acknowledged(mid);
}

void FleetLink::Acknowledged(int mid) {
  std::lock_guard<std::mutex> lock(publish_mutex_);
  if (goodbye_said_ && mid == goodbye_mid_) mosquitto_disconnect(mosq_);
}

bool FleetLink::WaitUnlessStopping(std::chrono::milliseconds delay) {
  std::unique_lock<std::mutex> lock(stop_mutex_);
  return !stop_cv_.wait_for(lock, delay, [&] { return stopping_.load(); });
}

void FleetLink::NetworkLoop() {
  const BrokerUrl& b = config_.broker;
  std::string last_failure;
  while (!stopping_) {
    int rc = mosquitto_connect_async(mosq_, b.host.c_str(), b.port, config_.keepalive_s);
    std::string failure = rc == MOSQ_ERR_SUCCESS ? "" : Describe(rc);
    auto give_up = steady_clock::now() + kHandshakeTimeout;
    while (rc == MOSQ_ERR_SUCCESS) {
      rc = mosquitto_loop(mosq_, kLoopTimeoutMs, 1);
      failure = Describe(rc);
      // A flood that has ended is counted within a second of its window's end, not only when
      // the next command comes.
      SayLeftOut(command_log_.LeftOut(steady_clock::now()));
      if (stopping_ && SteadyMs() > stop_deadline_ms_) break;
      if (rc != MOSQ_ERR_SUCCESS || connected_) continue;
      if (HungUp(mosquitto_socket(mosq_))) {
        failure = "the connection was refused or reset";
        break;
      }
      if (steady_clock::now() > give_up) {
        failure = "no answer to the handshake";
        break;
      }
    }
    if (connected_.exchange(false) && !stopping_) {
      log_("lost the broker: " + failure);
      last_failure = failure;
      // Only a session that held starts the delays afresh: a broker that takes a board and
      // drops it at once (another board with the same id, say) is not asked every second.
      if (steady_clock::now() - session_start_ >= kSessionHeld) backoff_.Reset();
    }
    if (stopping_) break;
    auto delay = backoff_.Next();
    if (failure != last_failure) {
      // One line per kind of failure, not one per attempt: the log of a board whose broker is
      // down for a week stays short.
      log_("cannot reach the broker " + b.host + ":" + std::to_string(b.port) + ": " + failure +
           "; trying again with a growing delay (now " + std::to_string(delay.count()) + " s)");
      last_failure = failure;
    }
    WaitUnlessStopping(delay);
  }
  mosquitto_disconnect(mosq_);
  SayLeftOut(command_log_.LeftOutAtEnd());
}

void FleetLink::OnConnect(mosquitto*, void* self, int rc) {
  static_cast<FleetLink*>(self)->SessionAnswered(rc);
}

void FleetLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  static_cast<FleetLink*>(self)->Message(*message);
}

void FleetLink::SessionAnswered(int rc) {
  if (rc != 0) {
    // The loop sees the refusal too and backs off; a wrong password must not hammer the broker.
    log_(std::string("the broker refused the session: ") + mosquitto_connack_string(rc));
    return;
  }
  session_start_ = steady_clock::now();
  connected_ = true;
  if (stopping_) {
    // Stop came while this session was being set up, so its goodbye went nowhere: say it now.
    SayGoodbye();
    return;
  }
  log_("connected to the broker " + config_.broker.host + ":" +
       std::to_string(config_.broker.port) + " as " + config_.board_id);
  {
    // A Stop that came meanwhile has said its goodbye: nothing may follow it.
    std::lock_guard<std::mutex> lock(publish_mutex_);
    if (goodbye_said_) return;
    mosquitto_publish(mosq_, nullptr, online_topic_.c_str(), static_cast<int>(std::strlen(kOnline)),
                      kOnline, kQos, true);
    mosquitto_subscribe(mosq_, nullptr, cmd_topic_.c_str(), kQos);
    mosquitto_subscribe(mosq_, nullptr, kAllCommandsTopic, kQos);
  }
  // The broker may have lost the retained record (restarted without persistence), or hold an
  // old one: the latest goes out at once.
  PublishStatus(true);
  resend_screen_ = true;
}

void FleetLink::Message(const mosquitto_message& message) {
  if (message.retain) {
    // A retained command would run again at every reconnection of every board.
    LogAboutCommand(std::string("ignored a retained message on ") + message.topic);
    return;
  }
  std::string payload(static_cast<const char*>(message.payload),
                      static_cast<size_t>(message.payloadlen));
  CommandMessage parsed = ParseCommand(payload);
  if (parsed.command && parsed.command->kind == CommandKind::Picture) {
    // Answered by the feed thread once the board has drawn its screen.
    LogAboutCommand(std::string("command from ") + message.topic + " id " + parsed.id +
                    ": picture");
    {
      std::lock_guard<std::mutex> lock(pictures_mutex_);
      if (pictures_asked_.empty()) {
        pictures_since_ = steady_clock::now();
        pictures_frame_ = board_.Latest().frame;
      }
      pictures_asked_.push_back(parsed.id);
    }
    board_.RequestPicture();
    return;
  }
  std::string reason = parsed.error;
  const bool taken = parsed.command && sink_.Execute(*parsed.command, &reason);
  LogAboutCommand(std::string("command from ") + message.topic + " id " + parsed.id + ": " +
                  (taken ? "ok" : "refused: " + reason));
  Reply(parsed.id, taken, reason);
}

void FleetLink::Reply(const std::string& id_json, bool taken, const std::string& reason) {
  std::string reply = ReplyJson(id_json, config_.board_id, taken, reason);
  std::lock_guard<std::mutex> lock(publish_mutex_);
  if (goodbye_said_) return;  // a command heard as the board left: nothing follows the goodbye
  mosquitto_publish(mosq_, nullptr, reply_topic_.c_str(), static_cast<int>(reply.size()),
                    reply.data(), kQos, false);
}

void FleetLink::LogAboutCommand(const std::string& line) {
  auto now = steady_clock::now();
  SayLeftOut(command_log_.LeftOut(now));
  if (command_log_.Allow(now)) log_(line);
}

void FleetLink::SayLeftOut(int64_t lines) {
  if (lines <= 0) return;
  log_("left out of the log " + std::to_string(lines) +
       " lines about commands heard within a minute (too many to log; the commands themselves "
       "were handled as usual)");
}

void FleetLink::StatusLoop() {
  uint64_t seen_frame = 0;
  while (!stopping_) {
    auto wait = duration_cast<milliseconds>(kStatusWakeUp);
    {
      std::lock_guard<std::mutex> lock(publish_mutex_);
      auto now = steady_clock::now();
      if (pending_ && next_allowed_ > now)
        wait = std::min(wait, duration_cast<milliseconds>(next_allowed_ - now) + 1ms);
    }
    seen_frame = board_.WaitNewer(seen_frame, wait).frame;
    PublishStatus(false);
  }
}

void FleetLink::PublishStatus(bool force) {
  std::lock_guard<std::mutex> lock(publish_mutex_);
  if (goodbye_said_) return;
  remote::Snapshot latest = board_.Latest();
  if (!latest.status) return;  // the board has published nothing yet
  remote::BoardStatus key = StatusChangeKey(*latest.status);
  if (!force && key == sent_key_) {
    pending_ = false;
    return;
  }
  pending_ = true;
  auto now = steady_clock::now();
  if (!connected_ || (!force && now < next_allowed_)) return;
  const std::string body = remote::StatusJson(*latest.status);
  int rc = mosquitto_publish(mosq_, nullptr, status_topic_.c_str(), static_cast<int>(body.size()),
                             body.data(), kQos, true);
  if (rc != MOSQ_ERR_SUCCESS) return;  // still pending: the next session sends it
  sent_key_ = std::move(key);
  pending_ = false;
  next_allowed_ = now + kStatusInterval;
}

}  // namespace remote::fleet

namespace remote::fleet {

void FleetLink::FeedLoop() {
  ScreenFeed feed;
  uint64_t seen = 0;
  while (!stopping_) {
    bool asked;
    {
      std::lock_guard<std::mutex> lock(pictures_mutex_);
      asked = !pictures_asked_.empty();
    }
    const remote::Snapshot latest = board_.WaitPublished(
        &seen, duration_cast<milliseconds>(asked ? kPictureWakeUp : kFeedWakeUp));
    if (stopping_) break;
    AnswerPictures(latest);
    if (!connected_) continue;  // the pages that end wait in the board link's queue
    PublishPlayed();
    if (resend_screen_.exchange(false)) feed.Resend();
    ScreenFeed::Step step = feed.Next(latest, steady_clock::now());
    if (step.ask_picture) board_.RequestPicture();
    if (step.png.empty()) continue;
    std::lock_guard<std::mutex> lock(publish_mutex_);
    if (goodbye_said_) break;
    if (mosquitto_publish(mosq_, nullptr, screen_topic_.c_str(), static_cast<int>(step.png.size()),
                          step.png.data(), kQos, true) != MOSQ_ERR_SUCCESS)
      feed.Resend();
  }
}

void FleetLink::PublishPlayed() {
  std::lock_guard<std::mutex> lock(publish_mutex_);
  if (goodbye_said_ || !connected_) return;
  remote::PlayedBatch batch = board_.TakePlayed();
  if (batch.pages.empty() && batch.dropped == 0) return;
  if (batch.dropped > 0)
    log_(std::to_string(batch.dropped) +
         " pages that ended while the broker was away were "
         "left out of kovane/" +
         config_.board_id + "/played (the oldest; at most " + std::to_string(kPlayedKept) +
         " wait); the journal, if any, has them all");
  const remote::Snapshot latest = board_.Latest();
  const int64_t started = latest.status ? latest.status->started : 0;
  uint64_t dropped = batch.dropped;
  for (const remote::PlayedPage& page : batch.pages) {
    const std::string body = PlayedJson(page, config_.board_id, started, dropped);
    dropped = 0;
    // Queued by libmosquitto until the broker acknowledges it, and sent again by a new session.
    mosquitto_publish(mosq_, nullptr, played_topic_.c_str(), static_cast<int>(body.size()),
                      body.data(), kQos, false);
  }
}

void FleetLink::AnswerPictures(const remote::Snapshot& latest) {
  std::vector<std::string> ids;
  bool drawn;
  {
    std::lock_guard<std::mutex> lock(pictures_mutex_);
    if (pictures_asked_.empty()) return;
    drawn = latest.picture && latest.picture_frame >= pictures_frame_;
    if (!drawn && steady_clock::now() - pictures_since_ < kPictureWait) {
      board_.RequestPicture();  // a board asleep in a menu may have taken the ask before
      return;
    }
    ids.swap(pictures_asked_);
  }
  bool sent = false;
  std::string reason = "the board drew no picture of its screen in time";
  if (drawn && connected_) {
    std::vector<uint8_t> png;
    const remote::Picture& p = *latest.picture;
    if (formats::EncodeIndexedPng(p.width, p.height, p.indices.data(), p.rgb.data(), &png)) {
      std::lock_guard<std::mutex> lock(publish_mutex_);
      sent = !goodbye_said_ &&
             mosquitto_publish(mosq_, nullptr, picture_topic_.c_str(), static_cast<int>(png.size()),
                               png.data(), kQos, false) == MOSQ_ERR_SUCCESS;
    }
    if (!sent) reason = "the picture could not be sent";
  }
  for (const std::string& id : ids) Reply(id, sent, reason);
}

}  // namespace remote::fleet
