// An X11 window SDL did not create (SDL_CreateWindowFrom), made to deliver what SDL's own do.
#pragma once
#include <SDL.h>

namespace platform::sdlforeign {

// Selects on SDL's connection the events SDL 2.26's X11_CreateWindow selects on a window of
// its own and SDL_CreateWindowFrom does not select on a foreign one: without them SDL would
// hear no key, focus, exposure or change of size. False when the window is not X11's.
bool SelectEvents(SDL_Window* window);

}  // namespace platform::sdlforeign
