// The fleet console's session with the broker: libmosquitto on a thread of its own, reconnecting
// with the delays the boards use (fleet/backoff.h). It subscribes to every board's topics under
// a persistent session (clean session off, QoS 1 for played entries), so that what boards
// publish while the console is away reaches it when it is back, and publishes commands.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "remote/fleet/backoff.h"
#include "remote/fleet/fleet_config.h"

struct mosquitto;
struct mosquitto_message;

namespace remote::fleet_console {

struct BrokerOptions {
  fleet::BrokerUrl broker;
  fleet::Credentials credentials;
  std::string client_id;  // default: the user name of the credentials, else "kovane-fleet"
  int keepalive_s = 20;
};

// The link as /api/fleet shows it.
struct BrokerState {
  bool connected = false;
  std::chrono::system_clock::time_point since{};  // of the last change
  std::string last_error;                         // a code; empty: none
  uint64_t reconnects = 0;                        // sessions after the first
};

class BrokerLink {
 public:
  // topic, payload, retained; called on the link's thread, one message at a time.
  using OnMessage = std::function<void(const std::string&, std::string, bool)>;
  using OnChange = std::function<void(const BrokerState&)>;
  using Logger = std::function<void(const std::string&)>;

  BrokerLink(BrokerOptions options, OnMessage on_message, OnChange on_change, Logger log);
  ~BrokerLink();  // Stop()
  BrokerLink(const BrokerLink&) = delete;
  BrokerLink& operator=(const BrokerLink&) = delete;

  // Starts the thread; returns at once. False with a message when the options cannot work.
  bool Start(std::string* error);
  void Stop();
  // QoS 1, not retained; false when the link cannot take it now (not connected).
  bool Publish(const std::string& topic, const std::string& payload);
  BrokerState State() const;

 private:
  static void OnConnect(mosquitto* m, void* self, int rc);
  static void OnMessageCb(mosquitto* m, void* self, const mosquitto_message* message);
  void Loop();
  void SetState(bool connected, const std::string& error);

  BrokerOptions options_;
  OnMessage on_message_;
  OnChange on_change_;
  Logger log_;
  mosquitto* mosq_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> connected_{false};
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  fleet::Backoff backoff_;
  std::chrono::steady_clock::time_point session_start_{};
  bool ever_connected_ = false;  // the link's thread only
  mutable std::mutex state_mutex_;
  BrokerState state_;
};

}  // namespace remote::fleet_console
