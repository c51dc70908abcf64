// Puts through the shared segment against a real X server (a private Xvfb): each put reaches
// the server as it is made, so that a page's bands do not make the program sleep for the
// server when it keeps up; the pixels the server shows are the ones put, however the ring
// wraps; completions read by the host's own event loop retire the ring, and once the server is
// done with a lone page the segment holds no pages.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/x11/shared_puts.h"

extern char** environ;

namespace {

using hosts::x11::SharedPuts;
using Clock = std::chrono::steady_clock;

constexpr size_t kSegmentBytes = 256 * 1024;  // the window's own size: four 64 kB bands
constexpr int kPixmapW = 1024, kPixmapH = 1024;
constexpr auto kDeadline = std::chrono::seconds(10);

int MsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The resident kB of the process's System V segments (the shared puts' one).
long SegmentResidentKb() {
  std::ifstream maps("/proc/self/smaps");
  long kb = 0;
  bool in_segment = false;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") != std::string::npos) {
      in_segment = true;
    } else if (line.rfind("Rss:", 0) == 0) {
      if (in_segment) kb += std::stol(line.substr(4));
      in_segment = false;
    }
  }
  return kb;
}

class SharedPutsTest : public testing::Test {
 protected:
  void SetUp() override {
    StartServer();
    ASSERT_NE(display_, nullptr) << "Xvfb did not start (scripts/deps.sh installs it)";
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    pixmap_ = XCreatePixmap(display_, RootWindow(display_, screen), kPixmapW, kPixmapH,
                            static_cast<unsigned>(DefaultDepth(display_, screen)));
    gc_ = XCreateGC(display_, pixmap_, 0, nullptr);
    format_.format = ZPixmap;
    format_.depth = DefaultDepth(display_, screen);
    format_.bits_per_pixel = 32;
    format_.bitmap_pad = 32;
    format_.byte_order = ImageByteOrder(display_);
    format_.bitmap_unit = BitmapUnit(display_);
    format_.bitmap_bit_order = BitmapBitOrder(display_);
    format_.red_mask = visual->red_mask;
    format_.green_mask = visual->green_mask;
    format_.blue_mask = visual->blue_mask;
    format_.width = format_.height = 1;
    format_.bytes_per_line = 4;
    ASSERT_NE(XInitImage(&format_), 0);
    puts_ = SharedPuts::Open(display_, format_, kSegmentBytes);
    ASSERT_NE(puts_, nullptr) << "the server refused the shared segment";
    XSync(display_, False);
  }

  void TearDown() override {
    puts_.reset();
    if (display_) {
      if (gc_) XFreeGC(display_, gc_);
      XCloseDisplay(display_);
    }
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  // Xvfb on a display number it picks and writes to a pipe, read within the deadline.
  void StartServer() {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                     "0",    "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      server_ = 0;
      ::close(fds[0]);
      return;
    }
    std::string number;
    const auto until = Clock::now() + kDeadline;
    for (char c = 0; number.empty() || number.back() != '\n';) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, MsLeft(until)) <= 0 || ::read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty() || number.back() != '\n') return;
    number.pop_back();
    display_ = XOpenDisplay((":" + number).c_str());
  }

  // Reads what the server has sent, without sending anything (unlike XPending, which would
  // send what Xlib still holds), each event offered to the puts as the host's loop does, until
  // none is in flight. False when the deadline passed first.
  bool TakeCompletionsAsTheHost() {
    const auto until = Clock::now() + kDeadline;
    while (puts_->Pending() > 0) {
      if (XEventsQueued(display_, QueuedAlready) == 0) {
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        if (::poll(&p, 1, MsLeft(until)) <= 0) return false;
        XEventsQueued(display_, QueuedAfterReading);
      }
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        EXPECT_TRUE(puts_->Completed(event)) << "event of type " << event.type;
      }
    }
    return true;
  }

  // A band whose every pixel says where it lies and which band it is.
  static std::vector<uint32_t> Band(int band, int w, int h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = (static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(band) * 40503u) &
                  0xFFFFFFu;
    return pixels;
  }

  std::vector<uint32_t> Shown(int x, int y, int w, int h) {
    XImage* image = XGetImage(display_, pixmap_, x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
  }

  pid_t server_ = 0;
  Display* display_ = nullptr;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  XImage format_{};
  std::unique_ptr<SharedPuts> puts_;
};

// A page of sixteen 64 kB bands through four places: each put must reach the server before
// the next is drawn (here: its completion comes back while nothing else is sent), and no put
// then sleeps, since the place it needs was given up before it was needed.
TEST_F(SharedPutsTest, EachPutReachesTheServerAtOnceAndAPageThatKeepsUpNeverSleeps) {
  constexpr int kW = 128, kH = 128;  // 64 kB
  for (int band = 0; band < 16; ++band) {
    const std::vector<uint32_t> pixels = Band(band, kW, kH);
    ASSERT_TRUE(
        puts_->Put(pixmap_, gc_, pixels.data(), kW, kH, {(band % 8) * kW, (band / 8) * kH}));
    ASSERT_TRUE(TakeCompletionsAsTheHost()) << "band " << band << " never reached the server";
  }
  EXPECT_EQ(puts_->BlockingWaits(), 0);
  EXPECT_EQ(puts_->Pending(), 0);
}

// Bands put back to back, as fast as they come, for sizes that fill the ring exactly and sizes
// that leave a tail and wrap: the server shows every band as it was put (no place written
// again before the server had read it), and once it is done with a lone page the segment's
// pages are given back.
TEST_F(SharedPutsTest, BandsPutBackToBackArriveWholeAndTheSegmentIsGivenBackAfter) {
  struct Case {
    int w, h, bands;
  };
  constexpr Case kCases[] = {
      {128, 128, 12},  // a quarter of the segment each
      {200, 90, 14},   // 70 kB: three to a pass, the tail left unused
      {1000, 60, 9},   // 234 kB: each alone in the segment, waiting for the one before
      {64, 16, 40},    // small ones, many in flight at once
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<std::vector<uint32_t>> sent;
    const int across = kPixmapW / c.w;
    for (int band = 0; band < c.bands; ++band) {
      sent.push_back(Band(band, c.w, c.h));
      ASSERT_TRUE(puts_->Put(pixmap_, gc_, sent.back().data(), c.w, c.h,
                             {(band % across) * c.w, (band / across) * c.h}));
    }
    EXPECT_GT(SegmentResidentKb(), 0);
    XFlush(display_);  // as the host does before it sleeps
    ASSERT_TRUE(TakeCompletionsAsTheHost());
    // The first page is a lone one; the later ones follow it within the time that keeps them.
    if (&c == &kCases[0]) {
      EXPECT_EQ(SegmentResidentKb(), 0) << "the server is done, yet the segment keeps its pages";
    }
    for (int band = 0; band < c.bands; ++band)
      EXPECT_EQ(Shown((band % across) * c.w, (band / across) * c.h, c.w, c.h), sent[band])
          << "band " << band;
  }
}

}  // namespace
