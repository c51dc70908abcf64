#include "page_writer.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "formats/png_file.h"

namespace app::render {

namespace {

// The processors this process may run on (taskset, a container's share), not all the
// machine's: writers beyond them would only take turns with the run's thread.
int UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

PageWriter::PageWriter(int threads) {
  if (threads <= 0) threads = std::clamp(UsableProcessors(), 2, 8);
  max_queued_ = 2 * static_cast<size_t>(threads);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

PageWriter::~PageWriter() {
  std::string ignored;  // a failure has been said by the Finish the run called
  Finish(&ignored);
}

void PageWriter::Submit(std::string png, int width, int height, const uint8_t* indices,
                        const uint32_t rgb[16], std::string txt, std::string text) {
  Page page{0, std::move(png), std::move(txt), std::move(text), width, height, {}, {}};
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < max_queued_; });
    page.number = submitted_++;
    if (!spare_.empty()) {
      page.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Outside the lock: the copy is the one cost the run's thread pays for a page's picture.
  page.pixels.assign(indices, indices + static_cast<size_t>(width) * height);
  std::memcpy(page.rgb, rgb, sizeof page.rgb);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(page));
  }
  work_.notify_one();
}

bool PageWriter::Failed() {
  std::lock_guard lock(mutex_);
  return failed_page_ >= 0;
}

bool PageWriter::Finish(std::string* error) {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  if (failed_page_ < 0) return true;
  *error = error_;
  return false;
}

void PageWriter::Work() {
  for (;;) {
    Page page;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return done_ || !queue_.empty(); });
      // Tests the queue, not done_, so that pages still queued at the end are written first.
      if (queue_.empty()) return;  // done, and nothing left
      page = std::move(queue_.front());
      queue_.pop_front();
    }
    room_.notify_one();
    Write(page);
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(page.pixels));
  }
}

void PageWriter::Write(Page& page) {
  std::string why;
  std::string error;
  if (!page.png.empty() && !formats::WriteIndexedPng(page.png, page.width, page.height,
                                                     page.pixels.data(), page.rgb, &why)) {
    error = "cannot write " + page.png + ": " + why;
  } else {
    std::ofstream file(page.txt, std::ios::binary);
    file << page.text;
    if (!file.flush()) error = "cannot write " + page.txt;
  }
  if (error.empty()) return;
  std::lock_guard lock(mutex_);
  if (failed_page_ < 0 || page.number < failed_page_) {
    failed_page_ = page.number;
    error_ = std::move(error);
  }
}

}  // namespace app::render
