/*
 * Keeps the times of recent failed log-ins per client address and decides from them whether
 * another try may go ahead. Failed creates records, Succeeded deletes them, and Allow lets an
 * address without one pass. One mutex guards the map; Forget takes no lock itself and relies on
 * its caller holding it.
 */
#include "remote/web/login_limit.h"

namespace remote::web {
namespace {

// Addresses tracked at most; past it the records without recent failures go first.
constexpr size_t kMaxAddresses = 10000;

// Failures are appended in time order, so the expired ones are all at the front.
void DropOld(std::deque<LoginLimiter::Clock::time_point>* failures,
             LoginLimiter::Clock::time_point now) {
  while (!failures->empty() && now - failures->front() >= LoginLimiter::kWindow)
    failures->pop_front();
}

}  // namespace

bool LoginLimiter::Allow(const std::string& address, Clock::time_point now, int* retry_after) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find(address);
  if (it == records_.end()) return true;
  Record& record = it->second;
  DropOld(&record.failures, now);
  if (static_cast<int>(record.failures.size()) >= kFreeFailures &&
      now - record.last_try < kSlowTry) {
    // Rounded up, so that a client who waits as told is not refused again: 3.2 s after the last
    // try, 6.8 s remain and the answer is 7.
    const auto wait = std::chrono::ceil<std::chrono::seconds>(kSlowTry - (now - record.last_try));
    *retry_after = static_cast<int>(wait.count());
    return false;
  }
  // Stamped before the outcome is known, so that of several tries sent at once by a slowed address
  // only one goes ahead.
  record.last_try = now;
  return true;
}

void LoginLimiter::Failed(const std::string& address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (records_.size() >= kMaxAddresses && !records_.count(address)) Forget(now);
  Record& record = records_[address];
  DropOld(&record.failures, now);
  record.failures.push_back(now);
  record.last_try = now;
}

void LoginLimiter::Succeeded(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.erase(address);
}

void LoginLimiter::Forget(Clock::time_point now) {
  for (auto it = records_.begin(); it != records_.end();) {
    DropOld(&it->second.failures, now);
    it = it->second.failures.empty() ? records_.erase(it) : std::next(it);
  }
  // When the sweep frees nothing, the first address in map order goes, which keeps the map within
  // its limit.
  if (records_.size() >= kMaxAddresses) records_.erase(records_.begin());
}

}  // namespace remote::web
