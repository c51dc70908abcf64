// The files of rendered pages, written by a few threads while the run lays out the next
// pages on its own thread: deflating a picture takes longer than drawing it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app::render {

class PageWriter {
 public:
  // threads 0: one fewer than the processors, at least one and at most four.
  explicit PageWriter(int threads = 0);
  ~PageWriter();  // waits for the queued pages
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // Queues a page: its picture (width x height colour indices and the 16 colours, copied
  // here) for png (none when empty), its text for txt. Waits while a few pages are queued already, so that a
  // run far ahead of the writers holds no more than those in memory.
  void Submit(std::string png, int width, int height, const uint8_t* indices,
              const uint32_t rgb[16], std::string txt, std::string text);

  // Whether a page could not be written; the run should stop.
  bool Failed();
  // Waits for every queued page. False when one could not be written, with *error saying why
  // for the earliest that failed.
  bool Finish(std::string* error);

 private:
  struct Page {
    int64_t number;
    std::string png, txt, text;
    int width, height;
    std::vector<uint8_t> pixels;
    uint32_t rgb[16];
  };
  void Work();
  void Write(Page& page);

  std::mutex mutex_;
  std::condition_variable work_;  // a page queued, or the end
  std::condition_variable room_;  // a page taken, or one written
  std::deque<Page> queue_;
  std::vector<std::vector<uint8_t>> spare_;  // pixel buffers of written pages, for reuse
  size_t max_queued_ = 0;
  int64_t submitted_ = 0;
  int64_t failed_page_ = -1;
  std::string error_;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace app::render
