// Telling a service manager (systemd's Type=notify) that the board is up and that its main
// loop is alive. Fed from the window host's waits only: a hung main loop stops the messages,
// and the manager restarts the board. Without NOTIFY_SOCKET in the environment nothing is sent.
#pragma once
#include <cstdint>

namespace hosts::notify {

class ServiceNotifier {
 public:
  ServiceNotifier();

  // The screen has been presented: the first call says READY=1, and every call may say
  // WATCHDOG=1 (see Alive).
  void Presented(int64_t now_ms);

  // Says WATCHDOG=1 when the last one is at least an interval old: 5 s, or half the
  // manager's watchdog period (WATCHDOG_USEC) when that is shorter.
  void Alive(int64_t now_ms);

 private:
  bool enabled_ = false;
  bool ready_ = false;
  int64_t interval_ms_ = 5000;
  int64_t last_ms_ = 0;
};

}  // namespace hosts::notify
