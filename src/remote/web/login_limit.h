// Log-in tries, counted per client address and per user name: after kFreeFailures failures
// within a minute, one try each kSlowTry for that address, and the same for that name, so that
// guesses spread over many addresses still slow down. A name that logged in from an address
// lately is gated by its own failures from there only: a flood of wrong passwords from that
// address for other names, or for that name from elsewhere, does not keep its user out. The
// refused tries are answered at once (a sleeping answer would hold a server thread for every
// guess).
#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace remote::web {

class LoginLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFreeFailures = 5;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kSlowTry{10};
  // How long a log-in vouches for its address and name.
  static constexpr std::chrono::hours kTrusted{24};

  // True when a try for name from address may go ahead at now (and counts it); otherwise
  // *retry_after is the whole seconds to wait.
  bool Allow(const std::string& address, const std::string& name, Clock::time_point now,
             int* retry_after);
  void Failed(const std::string& address, const std::string& name, Clock::time_point now);
  void Succeeded(const std::string& address, const std::string& name, Clock::time_point now);

 private:
  struct Record {
    std::deque<Clock::time_point> failures;  // within the last kWindow
    Clock::time_point last_try{};
  };
  using Pair = std::pair<std::string, std::string>;  // address, name
  template <typename Key>
  using Records = std::map<Key, Record>;

  bool Trusted(const Pair& pair, Clock::time_point now);
  template <typename Key>
  static void Count(Records<Key>* records, const Key& key, Clock::time_point now);

  std::mutex mutex_;
  Records<std::string> addresses_, names_;
  Records<Pair> pairs_;
  std::map<Pair, Clock::time_point> successes_;  // the last log-in of each pair
};

}  // namespace remote::web
