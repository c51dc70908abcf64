// Partial surface updates straight through Xlib, without SDL's XSync.
#include "hosts/sdl/x11_blit.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::sdlview {

X11Blit::X11Blit(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
}

void X11Blit::Release() {
  if (image_) {
    image_->data = nullptr;  // the pixels are SDL's
    XDestroyImage(image_);
    image_ = nullptr;
  }
  if (gc_) XFreeGC(display_, gc_);
  gc_ = nullptr;
  image_of_ = nullptr;
  display_ = nullptr;
}

// The image describes the surface's memory as the server should read it; SDL made the surface
// from the window's visual, so the same visual and depth describe it, in this machine's byte
// order. A surface that does not come out the same size per pixel is left to SDL.
bool X11Blit::Match(SDL_Surface* surface) {
  if (image_of_ == surface && image_ && image_->data == surface->pixels &&
      image_->width == surface->w && image_->height == surface->h)
    return true;
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  image_of_ = nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
  image_ =
      XCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                   static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                   static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (!image_) return false;
  image_->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  if (image_->bits_per_pixel != surface->format->BitsPerPixel ||
      image_->bytes_per_line != surface->pitch) {
    failed_ = true;
    return false;
  }
  image_of_ = surface;
  return true;
}

bool X11Blit::Put(SDL_Surface* surface, const SDL_Rect& rect) {
  if (!display_ || failed_) return false;
  if (!gc_) gc_ = XCreateGC(display_, window_, 0, nullptr);
  if (!gc_ || !Match(surface)) return false;
  XPutImage(display_, window_, gc_, image_, rect.x, rect.y, rect.x, rect.y,
            static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  return true;
}

void X11Blit::Flush() {
  if (display_) XFlush(display_);
}

}  // namespace platform::sdlview
