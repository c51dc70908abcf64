// READY=1 and WATCHDOG=1 through libsystemd.
#include "hosts/notify/service_notify.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdlib>

namespace platform::notify {

ServiceNotifier::ServiceNotifier() {
  enabled_ = std::getenv("NOTIFY_SOCKET") != nullptr;
  uint64_t usec = 0;
  if (enabled_ && sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
    interval_ms_ = std::clamp<int64_t>(static_cast<int64_t>(usec / 2000), 1, interval_ms_);
}

void ServiceNotifier::Presented(int64_t now_ms) {
  if (!enabled_) return;
  if (!ready_) {
    ready_ = true;
    last_ms_ = now_ms;
    sd_notify(0, "READY=1\nWATCHDOG=1");
    return;
  }
  Alive(now_ms);
}

void ServiceNotifier::Alive(int64_t now_ms) {
  if (!enabled_ || !ready_ || now_ms - last_ms_ < interval_ms_) return;
  last_ms_ = now_ms;
  sd_notify(0, "WATCHDOG=1");
}

}  // namespace platform::notify
