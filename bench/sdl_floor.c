/* The SDL2 floor: the least an SDL2 program showing the board's picture can cost. A 640x480
 * picture is shown once, then a 52x16 box in it changes every 100 ms, as the board's countdown
 * does, and only that box is sent again; between ticks the program sleeps in SDL's wait.
 * Full screen, the picture is scaled to the screen.
 * Usage: sdl-floor [--fullscreen]   (ends on SIGTERM or when the window is closed)
 * Built by scripts/bench-compare.sh; not part of the system. */
#include <SDL.h>
#include <stdint.h>
#include <string.h>

enum { kWidth = 640, kHeight = 480, kBoxX = 560, kBoxY = 8, kBoxW = 52, kBoxH = 16 };

static uint32_t picture[kHeight][kWidth];

/* Stripes of colour with text-like dashes, so that the first picture is plainly not black. */
static void Paint(void) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture[y][x] = ((y / 16) % 2 && (x / 8) % 3) ? 0xFFFF55u : 0x0000AAu;
}

/* The box for tick n, drawn into the picture: a different pattern for each of ten "digits". */
static void Box(int n) {
  for (int y = 0; y < kBoxH; ++y)
    for (int x = 0; x < kBoxW; ++x)
      picture[kBoxY + y][kBoxX + x] = ((x + y + n) % 10 < 4) ? 0xFFFFFFu : 0xAA0000u;
}

int main(int argc, char** argv) {
  const int fullscreen = argc > 1 && strcmp(argv[1], "--fullscreen") == 0;
  /* Left to itself SDL backs the window surface with an OpenGL texture, which without a GPU
   * is Mesa's software rasteriser: a hundred megabytes and a core's percent for nothing. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("sdl-floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kWidth, kHeight, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : NULL;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture, kWidth, kHeight, 32, kWidth * 4,
                                                           SDL_PIXELFORMAT_RGB888);
  if (!screen || !source) return 1;
  /* The window's own surface, no renderer: the cheapest way SDL has to put pixels on an X
   * screen without a GPU. Full screen, the picture is scaled into it. */
  Paint();
  SDL_Rect all = {0, 0, screen->w, screen->h};
  SDL_BlitScaled(source, NULL, screen, &all);
  SDL_UpdateWindowSurface(window);
  uint32_t next = SDL_GetTicks() + 100;
  for (int tick = 0;;) {
    const uint32_t now = SDL_GetTicks();
    SDL_Event event;
    if ((int32_t)(next - now) > 0 && SDL_WaitEventTimeout(&event, (int)(next - now))) {
      if (event.type == SDL_QUIT) break;
      continue;
    }
    if ((int32_t)(SDL_GetTicks() - next) < 0) continue;
    next += 100;
    Box(++tick);
    SDL_Rect box = {kBoxX, kBoxY, kBoxW, kBoxH};
    SDL_Rect out = {kBoxX * screen->w / kWidth, kBoxY * screen->h / kHeight,
                    (kBoxX + kBoxW) * screen->w / kWidth - kBoxX * screen->w / kWidth,
                    (kBoxY + kBoxH) * screen->h / kHeight - kBoxY * screen->h / kHeight};
    SDL_BlitScaled(source, &box, screen, &out);
    SDL_UpdateWindowSurfaceRects(window, &out, 1);
  }
  SDL_FreeSurface(source);
  SDL_Quit();
  return 0;
}
