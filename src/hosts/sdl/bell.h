// The bell: a short square-wave beep through SDL audio, with the device open only while a beep
// sounds (an open SDL device keeps its mixing thread awake even when silent).
#pragma once
#include <SDL.h>

#include <cstdint>

namespace hosts::sdl {

class Bell {
 public:
  ~Bell() { Close(); }
  // Starts a beep. Never blocks for long; does nothing where there is no audio device.
  void Ring(int64_t now_ms);
  // When the device should be closed again, or -1 while it is closed.
  int64_t CloseDueMs() const { return device_ ? close_due_ms_ : -1; }
  // Closes the device once its beep has played out.
  void Tick(int64_t now_ms);
  void Close();

 private:
  bool Open();

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  bool unavailable_ = false;  // opening failed once: no audio here, stop trying
  int64_t close_due_ms_ = -1;
};

}  // namespace hosts::sdl
