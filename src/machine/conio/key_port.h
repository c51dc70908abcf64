// The machine's one way in for keys: every feeder (the window hosts, the headless script, the
// remote services' turn, the autorun keys) offers its keys here, and the keyboard's reads take
// them out in the order offered. Main thread only, like the rest of the machine; the services'
// threads hand their keys over through the board link, which offers them here at the host's
// waits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace machine {

// At most this many keys wait; a key offered while the port is full is refused (lost) and the
// keys already waiting are kept. The bound is wide enough for the largest text a service or a
// script types in one go (the web console's request holds up to 4,352 keys) and for two of
// them in a row, so that no typed text loses its tail while the board is busy; it only keeps
// a flood from growing the board's memory. Refusing the newest, as the BIOS buffer does, keeps
// every text that got in whole and in order, where dropping the oldest would cut the head off
// a text the board has not read yet.
inline constexpr size_t kKeyPortCapacity = 8192;

class KeyPort {
 public:
  // A BIOS key code (scan code in bits 8-15, character in bits 0-7). False: the port is full
  // and the key is lost.
  bool Offer(uint16_t code) {
    if (keys_.size() >= kKeyPortCapacity) return false;
    keys_.push_back(code);
    return true;
  }

  bool Empty() const { return keys_.empty(); }
  size_t Size() const { return keys_.size(); }
  // The next key; only while !Empty().
  uint16_t Front() const { return keys_.front(); }
  // Takes the next key out; only while !Empty().
  uint16_t Take() {
    const uint16_t code = keys_.front();
    keys_.pop_front();
    return code;
  }

 private:
  std::deque<uint16_t> keys_;
};

}  // namespace machine
