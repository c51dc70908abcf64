// READY=1 and WATCHDOG=1 as datagrams to the manager's socket. The protocol is one datagram of
// text to the socket NOTIFY_SOCKET names (a path, or an abstract name after '@'); written
// here instead of taken from libsystemd, whose compression and crypto libraries a window
// would otherwise map for these few bytes.
#include "hosts/notify/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace hosts::notify {
namespace {

void Send(const char* message) {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || (path[0] != '/' && path[0] != '@')) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = std::strlen(path);
  if (length >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, path, length);
  if (path[0] == '@') address.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  // Nothing to do when the manager is not listening: the board runs on.
  [[maybe_unused]] ssize_t sent = ::sendto(fd, message, std::strlen(message), MSG_NOSIGNAL,
                                           reinterpret_cast<const sockaddr*>(&address), size);
  ::close(fd);
}

// The manager's watchdog period in microseconds, 0 when it watches none (or watches another
// process: WATCHDOG_PID names the one it means).
uint64_t WatchdogUsec() {
  const char* usec = std::getenv("WATCHDOG_USEC");
  if (!usec || !*usec) return 0;
  if (const char* pid = std::getenv("WATCHDOG_PID");
      pid && *pid && std::strtol(pid, nullptr, 10) != ::getpid())
    return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(usec, &end, 10);
  return *end == '\0' ? value : 0;
}

}  // namespace

ServiceNotifier::ServiceNotifier() {
  enabled_ = std::getenv("NOTIFY_SOCKET") != nullptr;
  const uint64_t usec = enabled_ ? WatchdogUsec() : 0;
  if (usec > 0)
    interval_ms_ = std::clamp<int64_t>(static_cast<int64_t>(usec / 2000), 1, interval_ms_);
}

void ServiceNotifier::Presented(int64_t now_ms) {
  if (!enabled_) return;
  if (!ready_) {
    ready_ = true;
    last_ms_ = now_ms;
    Send("READY=1\nWATCHDOG=1");
    return;
  }
  Alive(now_ms);
}

void ServiceNotifier::Alive(int64_t now_ms) {
  if (!enabled_ || !ready_ || now_ms - last_ms_ < interval_ms_) return;
  last_ms_ = now_ms;
  Send("WATCHDOG=1");
}

}  // namespace hosts::notify
