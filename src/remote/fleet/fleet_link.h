// The fleet link: one board's session with the fleet's MQTT broker. It publishes the board's
// status record from the board link (retained, QoS 1, on a change of page, programme or mode,
// at most once a second), keeps kovane/ID/online up to date (a Last Will marks a board that
// vanished), and hands the commands it hears to a CommandSink, answering each one. Beside them
// it publishes a thumbnail of the screen (retained, when it changed, at most one every 5 s),
// the full picture when the command "picture" asks for it, and a record of every page that
// ends (QoS 1; kept while the broker is away, kPlayedKept at most).
//
// It runs on three threads of its own: a network thread (libmosquitto's loop, reconnecting
// with a growing delay), a status thread asleep in the board link's wait, and a feed thread
// (thumbnails, pictures, played pages) that scales and encodes the pictures, so the board's
// main thread only copies its screen when one is asked for. Nothing it does blocks or slows
// the board: Start returns at once, and an absent broker only costs an attempt now and then.
// Topics: see topics.h.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "remote/board_link.h"
#include "remote/fleet/backoff.h"
#include "remote/fleet/command.h"
#include "remote/fleet/fleet_config.h"
#include "remote/fleet/log_rate.h"

struct mosquitto;
struct mosquitto_message;

namespace remote::fleet {

class FleetLink {
 public:
  // One line of the log, without a prefix or line end. Never given a secret.
  using Logger = std::function<void(const std::string&)>;
  // Writes "kovane: fleet: LINE" to standard error.
  static void LogToStderr(const std::string& line);

  // `board` and `sink` must outlive the link.
  FleetLink(FleetConfig config, remote::BoardLink& board, CommandSink& sink,
            Logger log = LogToStderr);
  ~FleetLink();  // Stop()
  FleetLink(const FleetLink&) = delete;
  FleetLink& operator=(const FleetLink&) = delete;

  // Prepares the session (TLS files are read here) and starts the threads; returns at once,
  // before the broker is reached. false with a message when the options cannot work.
  bool Start(std::string* error);
  // Says "0" on kovane/ID/online, leaves the session once the broker has acknowledged it, and
  // joins the threads (within about 2 s even when the broker is gone). Safe to call more than
  // once.
  void Stop();

  bool Connected() const { return connected_.load(); }

 private:
  static void OnConnect(mosquitto* m, void* self, int rc);
  static void OnMessage(mosquitto* m, void* self, const mosquitto_message* message);
  static void OnPublish(mosquitto* m, void* self, int mid);
  void SessionAnswered(int rc);
  // The orderly goodbye: no more commands, "0" on kovane/ID/online, and the DISCONNECT only
  // once the broker has acknowledged that (Acknowledged). Said once.
  void SayGoodbye();
  void Acknowledged(int mid);
  void Message(const mosquitto_message& message);
  // A line caused by a message heard (whoever may publish decides how many): rated.
  void LogAboutCommand(const std::string& line);
  void SayLeftOut(int64_t lines);
  void NetworkLoop();
  void StatusLoop();
  // Publishes the latest status if its change key moved (or `force`: a new session), keeping
  // to one publication a second except for a new session's first.
  void PublishStatus(bool force);
  // The feed thread: thumbnails, pictures asked for, and the pages that ended.
  void FeedLoop();
  // Sends the pages that ended since the last call (under publish_mutex_, so that none follows
  // the goodbye and those before it leave first).
  void PublishPlayed();
  // Publishes the full picture once the board has drawn one since it was asked, and answers
  // each "picture" command waiting; refuses them when the board drew none in time.
  void AnswerPictures(const remote::Snapshot& latest);
  void Reply(const std::string& id_json, bool taken, const std::string& reason);
  bool WaitUnlessStopping(std::chrono::milliseconds delay);

  FleetConfig config_;
  remote::BoardLink& board_;
  CommandSink& sink_;
  Logger log_;
  mosquitto* mosq_ = nullptr;
  std::string status_topic_, online_topic_, cmd_topic_, reply_topic_;
  std::string screen_topic_, picture_topic_, played_topic_;

  std::thread network_, status_, feed_;
  std::atomic<bool> resend_screen_{false};  // a new session: the feed sends its thumbnail again

  // The "picture" commands waiting for the board's picture: their ids, and since when.
  std::mutex pictures_mutex_;
  std::vector<std::string> pictures_asked_;
  std::chrono::steady_clock::time_point pictures_since_{};
  uint64_t pictures_frame_ = 0;  // the frame when the first of them came
  std::atomic<bool> connected_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> stop_deadline_ms_{0};
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  Backoff backoff_;  // network thread only, like session_start_ and command_log_
  LogRate command_log_;
  std::chrono::steady_clock::time_point session_start_{};

  // Between the status thread and a new session's first publication.
  std::mutex publish_mutex_;
  std::optional<remote::BoardStatus> sent_key_;  // the change key of the last status sent
  bool pending_ = false;
  std::chrono::steady_clock::time_point next_allowed_{};
  // Also under publish_mutex_: nothing is published after the goodbye.
  bool goodbye_said_ = false;
  int goodbye_mid_ = -1;
};

}  // namespace remote::fleet
