/*
 * Keeps log-in sessions in memory, in a map from token to session and time of last use. Create
 * adds an entry, Touch looks one up and renews its time, and the rest remove entries. One mutex
 * guards the map, and callers get copies of a session, so nothing they hold changes when it ends.
 */
#include "remote/web/sessions.h"

#include <sodium.h>

#include <vector>

namespace remote::web {
namespace {

constexpr size_t kTokenBytes = 32;
// Sessions a console keeps at most; the oldest make room (a flood of log-ins cannot grow memory).
constexpr size_t kMaxSessions = 1000;

}  // namespace

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating NUL: 32 bytes need 65 characters, and pop_back leaves
  // 64.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

SessionStore::SessionStore(std::chrono::seconds idle, std::function<Clock::time_point()> now)
    : idle_(idle), now_(std::move(now)) {}

std::string SessionStore::Create(const std::string& user, const std::string& credential) {
  std::string token = RandomHex(kTokenBytes);
  const Clock::time_point now = now_();
  std::lock_guard<std::mutex> lock(mutex_);
  // Expired sessions go first, so a live one is evicted only when the store is still full.
  DropExpired(now);
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.last < oldest->second.last) oldest = it;
    sessions_.erase(oldest);
  }
  sessions_[token] = Entry{Session{user, credential, RandomHex(kTokenBytes)}, now};
  return token;
}

std::optional<Session> SessionStore::Touch(const std::string& token) {
  const Clock::time_point now = now_();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(token);
  if (it == sessions_.end()) return std::nullopt;
  // A session idle for exactly idle_ is still good; only a longer pause ends it.
  if (now - it->second.last > idle_) {
    sessions_.erase(it);
    return std::nullopt;
  }
  it->second.last = now;
  return it->second.session;
}

void SessionStore::Remove(const std::string& token) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_.erase(token);
}

// keep runs while the mutex is held, so it must not call back into this store, or it would
// deadlock.
size_t SessionStore::KeepOnly(const std::function<bool(const Session&)>& keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t before = sessions_.size();
  std::erase_if(sessions_, [&](const auto& entry) { return !keep(entry.second.session); });
  return before - sessions_.size();
}

// The caller must hold mutex_.
void SessionStore::DropExpired(Clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = now - it->second.last > idle_ ? sessions_.erase(it) : std::next(it);
}

}  // namespace remote::web
