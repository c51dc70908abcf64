// The bell's beep.
#include "hosts/sdl/bell.h"

#include <vector>

namespace hosts::sdl {
namespace {

constexpr int kBeepMs = 100;
constexpr int kBeepHz = 880;
// The device stays open a little past the beep so that the queued samples drain.
constexpr int kDrainMs = 150;
// More beeps than this already queued (a burst of bells) are not added to.
constexpr int kMaxQueuedMs = 300;

}  // namespace

bool Bell::Open() {
  if (device_) return true;
  if (unavailable_) return false;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unavailable_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
  if (!device_) {
    unavailable_ = true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Bell::Ring(int64_t now_ms) {
  if (!Open()) return;
  const int rate = spec_.freq;
  const Uint32 queued_limit = static_cast<Uint32>(rate * 2 * kMaxQueuedMs / 1000);
  if (SDL_GetQueuedAudioSize(device_) > queued_limit) return;
  std::vector<int16_t> samples(static_cast<size_t>(rate * kBeepMs / 1000));
  const int half_period = rate / (2 * kBeepHz);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = ((static_cast<int>(i) / half_period) & 1) ? 6000 : -6000;
  }
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  int64_t queued_ms = SDL_GetQueuedAudioSize(device_) * 1000LL / (rate * 2);
  close_due_ms_ = now_ms + queued_ms + kDrainMs;
}

void Bell::Tick(int64_t now_ms) {
  if (!device_ || now_ms < close_due_ms_) return;
  if (SDL_GetQueuedAudioSize(device_) == 0) {
    Close();
  } else {
    close_due_ms_ = now_ms + kDrainMs;  // still playing: look again later, never at once
  }
}

void Bell::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  close_due_ms_ = -1;
}

}  // namespace hosts::sdl
