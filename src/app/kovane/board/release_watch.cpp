// The release the board shows (release_watch.h).
#include "app/kovane/board/release_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace app::kovane::board {
namespace {

// The link's text: what `current` points at, or empty when it is no link (any more).
std::string LinkText(const std::string& path) {
  char target[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. On a
  // failure n is -1 and the result is empty.
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Trailing slashes are dropped first, so "releases/A/" gives "A", as "releases/A" does.
std::string LastPart(const std::string& text) {
  std::string name = text;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The mutex guards shown_ and stop_; changed_ is atomic, so TakeChange needs no lock.
class Watch {
 public:
  explicit Watch(std::string link) : link_(std::move(link)), shown_(LinkText(link_)) {
    // Started in the body, when every member that Run uses has been constructed.
    thread_ = std::thread([this] { Run(); });
  }
  ~Watch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  std::string Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return LastPart(shown_);
  }
  // Reads and clears in one step; several changes between two calls count as one.
  bool TakeChange() { return changed_.exchange(false); }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
      // The link is read without the lock, so a slow file system cannot hold up Shown.
      lock.unlock();
      const std::string now = LinkText(link_);
      lock.lock();
      // A link briefly gone (being replaced by hand with rm and ln) is no new release.
      if (now.empty() || now == shown_) continue;
      shown_ = now;
      changed_ = true;
    }
  }

  // Declared before shown_, whose initial value is read through it.
  const std::string link_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::string shown_;
  std::atomic<bool> changed_{false};
  std::thread thread_;
};

std::unique_ptr<Watch> watch;

}  // namespace

void WatchRelease(const std::string& folder) {
  std::string link = folder;
  while (link.size() > 1 && link.back() == '/') link.pop_back();
  struct stat st {};
  // lstat looks at the link itself; with a trailing slash left on, it would follow the link to the
  // folder.
  if (link.empty() || ::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  watch = std::make_unique<Watch>(link);
}

std::string ReleaseShown() { return watch ? watch->Shown() : std::string(); }

bool TakeReleaseChange() { return watch && watch->TakeChange(); }

}  // namespace app::kovane::board
