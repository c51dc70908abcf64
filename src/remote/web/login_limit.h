// Log-in tries per client address: after kFreeFailures failures within a minute, one try each
// kSlowTry. The refused tries are answered at once (a sleeping answer would hold a server thread
// for every guess).
#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace remote::web {

class LoginLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFreeFailures = 5;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kSlowTry{10};

  // True when a try from address may go ahead at now (and counts it); otherwise *retry_after is
  // the whole seconds to wait.
  bool Allow(const std::string& address, Clock::time_point now, int* retry_after);
  void Failed(const std::string& address, Clock::time_point now);
  void Succeeded(const std::string& address);

 private:
  struct Record {
    std::deque<Clock::time_point> failures;  // within the last kWindow
    Clock::time_point last_try{};
  };
  void Forget(Clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace remote::web
