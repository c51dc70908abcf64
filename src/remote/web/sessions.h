// Log-in sessions: a 256-bit random token in an HttpOnly cookie, and beside it a second random
// token the page sends in a header with every state-changing request (another site can make a
// browser send the cookie, never read the token). A session ends after an idle time, or when its
// user's entry in the users file no longer holds the password it logged in with.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "remote/web/users.h"

namespace remote::web {

// bytes random bytes from libsodium, as lower-case hex.
std::string RandomHex(size_t bytes);

struct Session {
  std::string user;
  std::string credential;  // the user's password hash at log-in: a new password ends the session
  std::string csrf;
};

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SessionStore(std::chrono::seconds idle,
                        std::function<Clock::time_point()> now = Clock::now);

  // A new session; returns its token.
  std::string Create(const std::string& user, const std::string& credential);
  // The session of token while it has not been idle too long; using it restarts the idle time.
  std::optional<Session> Touch(const std::string& token);
  void Remove(const std::string& token);
  // Ends every session that keep says no to; returns how many ended.
  size_t KeepOnly(const std::function<bool(const Session&)>& keep);

 private:
  struct Entry {
    Session session;
    Clock::time_point last;
  };
  void DropExpired(Clock::time_point now);

  std::chrono::seconds idle_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Entry> sessions_;
};

}  // namespace remote::web
