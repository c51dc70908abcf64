// SDL's video driver, its start with our hints, and the window at its scale and place.
#include "hosts/sdl/open_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "hosts/picture/view.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/xlib/compose_table.h"
#include "hosts/xlib/io_errors.h"

namespace hosts::sdl {
namespace {

// The drivers that show a picture on a screen someone looks at. Left to itself SDL 2.26 falls
// back to its invisible "offscreen" driver where there is no display, and the program would
// then run unseen, deaf to keys, instead of saying that it has no graphics. Wayland is only
// tried where a Wayland session can be (its library prints an error otherwise). A driver the
// user names in SDL_VIDEODRIVER still wins: the environment outranks this hint.
void ChooseVideoDriver() {
  const bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// What both ways to a window share: SDL's video started with our hints.
bool StartVideo(const machine::HostServices& services) {
  // SIGINT and SIGTERM are the machine's (InstallStopSignals); SDL's own would turn them into
  // a quit event that could not be told apart from a lost display.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  xlib::TakeOverIoErrors(services.display_lost);
  xlib::PreferOwnComposeTable();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Under X11 the window's framebuffer must be SDL's software one: with acceleration allowed,
  // SDL 2.26 puts it through OpenGL, which without a GPU is a CPU rasteriser costing far more
  // while the screen stands still. The other drivers have no software framebuffer and keep
  // SDL's default. Read when the window's surface is first made.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return true;
}

std::unique_ptr<machine::Host> FinishHost(SDL_Window* window, const machine::WindowOptions& o,
                                          const machine::HostServices& services, SDL_Rect windowed,
                                          std::chrono::steady_clock::time_point start) {
  SDL_DisableScreenSaver();
  if (o.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  auto host = std::make_unique<SdlHost>(window, o, services, windowed, start);
  // A window nothing can be drawn into is no display; the host's end closes it and SDL.
  if (!host->CanDraw()) return nullptr;
  return host;
}

machine::WindowOptions Checked(const machine::WindowOptions& options) {
  machine::WindowOptions o = options;
  if (!picture::ValidRotation(o.rotate)) o.rotate = 0;
  if (o.scale < 0) o.scale = 0;
  return o;
}

// The window's size at the requested scale, centred, for windowed mode.
SDL_Rect WindowedPlace(const machine::WindowOptions& o, int scale) {
  const picture::Size size = picture::TurnedSize(o.rotate);
  return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w * scale, size.h * scale};
}

}  // namespace

std::unique_ptr<machine::Host> MakeSdlHost(const machine::WindowOptions& options,
                                           const machine::HostServices& services) {
  const auto start = std::chrono::steady_clock::now();
  const machine::WindowOptions o = Checked(options);
  ChooseVideoDriver();
  if (!StartVideo(services)) return nullptr;
  SDL_Rect usable{0, 0, picture::kPictureWidth, picture::kPictureHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  const SDL_Rect windowed =
      WindowedPlace(o, picture::FitScale(o.scale, {usable.w, usable.h}, o.rotate));
  SDL_Rect place = windowed;
  SDL_Rect display;
  if (o.fullscreen && SDL_GetDisplayBounds(0, &display) == 0)
    place = display;  // see ToggleFullscreen
  Uint32 flags = SDL_WINDOW_SHOWN | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("KOVANE", place.x, place.y, place.w, place.h, flags);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  return FinishHost(window, o, services, windowed, start);
}

}  // namespace hosts::sdl
