#include "remote/web/login_limit.h"

#include <algorithm>
#include <vector>

namespace remote::web {
namespace {

// Keys tracked at most in each table; past it the records without recent failures go first.
constexpr size_t kMaxRecords = 10000;

// Failures are appended in time order, so the expired ones are all at the front.
void DropOld(std::deque<LoginLimiter::Clock::time_point>* failures,
             LoginLimiter::Clock::time_point now) {
  while (!failures->empty() && now - failures->front() >= LoginLimiter::kWindow)
    failures->pop_front();
}

// The seconds until record lets a try through at now; 0 when it does.
template <typename Record>
int Wait(Record* record, LoginLimiter::Clock::time_point now) {
  DropOld(&record->failures, now);
  if (static_cast<int>(record->failures.size()) < LoginLimiter::kFreeFailures ||
      now - record->last_try >= LoginLimiter::kSlowTry)
    return 0;
  const auto wait =
      std::chrono::ceil<std::chrono::seconds>(LoginLimiter::kSlowTry - (now - record->last_try));
  return std::max(1, static_cast<int>(wait.count()));
}

}  // namespace

bool LoginLimiter::Trusted(const Pair& pair, Clock::time_point now) {
  const auto it = successes_.find(pair);
  return it != successes_.end() && now - it->second < kTrusted;
}

bool LoginLimiter::Allow(const std::string& address, const std::string& name, Clock::time_point now,
                         int* retry_after) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Pair pair{address, name};
  // Only records that exist gate a try (one without failures lets it through), so that tries
  // alone never grow the tables.
  std::vector<Record*> gates;
  const auto gate = [&gates](auto& records, const auto& key) {
    const auto it = records.find(key);
    if (it != records.end()) gates.push_back(&it->second);
  };
  if (Trusted(pair, now)) {
    gate(pairs_, pair);
  } else {
    gate(addresses_, address);
    gate(names_, name);
  }
  int wait = 0;
  for (Record* record : gates) wait = std::max(wait, Wait(record, now));
  if (wait > 0) {
    *retry_after = wait;
    return false;
  }
  for (Record* record : gates) record->last_try = now;
  return true;
}

template <typename Key>
void LoginLimiter::Count(Records<Key>* records, const Key& key, Clock::time_point now) {
  if (records->size() >= kMaxRecords && !records->count(key)) {
    for (auto it = records->begin(); it != records->end();) {
      DropOld(&it->second.failures, now);
      it = it->second.failures.empty() ? records->erase(it) : std::next(it);
    }
    if (records->size() >= kMaxRecords) records->erase(records->begin());
  }
  Record& record = (*records)[key];
  DropOld(&record.failures, now);
  record.failures.push_back(now);
  record.last_try = now;
}

void LoginLimiter::Failed(const std::string& address, const std::string& name,
                          Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Count(&addresses_, address, now);
  Count(&names_, name, now);
  Count(&pairs_, Pair{address, name}, now);
}

// A success clears the failures of its own pair only: one good account must not wipe the count
// of the guesses its address makes at another.
void LoginLimiter::Succeeded(const std::string& address, const std::string& name,
                             Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Pair pair{address, name};
  pairs_.erase(pair);
  if (successes_.size() >= kMaxRecords && !successes_.count(pair)) {
    std::erase_if(successes_, [&](const auto& entry) { return now - entry.second >= kTrusted; });
    if (successes_.size() >= kMaxRecords) successes_.erase(successes_.begin());
  }
  successes_[pair] = now;
}

}  // namespace remote::web
