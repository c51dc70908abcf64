// Partial surface updates straight through Xlib, without SDL's XSync.
#include "hosts/sdl/x11_blit.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hosts::sdl {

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
  if (pixels_format_) XDestroyImage(pixels_format_);  // it has no pixels of its own
  pixels_format_ = nullptr;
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

bool X11Blit::TakeGc() {
  if (!gc_) gc_ = XCreateGC(display_, window_, 0, nullptr);
  return gc_ != nullptr;
}

bool X11Blit::Put(SDL_Surface* surface, const SDL_Rect& rect) {
  if (!display_ || failed_) return false;
  if (!TakeGc() || !Match(surface)) return false;
  XPutImage(display_, window_, gc_, image_, rect.x, rect.y, rect.x, rect.y,
            static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  return true;
}

// The pixels' format is what SDL would have given the window's surface for the same visual
// (its masks, alpha being the rest of a 32-bit depth), so that colours mapped through it come
// out as they did through the surface.
uint32_t X11Blit::PixelsFormat() {
  if (format_asked_ || !display_) return sdl_format_;
  format_asked_ = true;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, window_, &a) || !TakeGc()) return sdl_format_;
  const Visual* v = a.visual;
  if (v->c_class != TrueColor && v->c_class != DirectColor) return sdl_format_;
  XImage* image = XCreateImage(display_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                               nullptr, 1, 1, 32, 0);
  if (!image) return sdl_format_;
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  const auto r = static_cast<uint32_t>(v->red_mask), g = static_cast<uint32_t>(v->green_mask),
             b = static_cast<uint32_t>(v->blue_mask);
  const uint32_t alpha = a.depth == 32 ? ~(r | g | b) : 0;
  if (image->bits_per_pixel == 32) sdl_format_ = SDL_MasksToPixelFormatEnum(32, r, g, b, alpha);
  if (sdl_format_ == SDL_PIXELFORMAT_UNKNOWN) {
    XDestroyImage(image);
    return sdl_format_;
  }
  pixels_format_ = image;
  return sdl_format_;
}

// The image is made on the stack from the one looked up: nothing is allocated per put.
void X11Blit::PutPixels(const uint32_t* pixels, int width, int height, picture::Point at) {
  if (!display_ || !pixels_format_ || width <= 0 || height <= 0) return;
  XImage image = *pixels_format_;
  image.width = width;
  image.height = height;
  image.bytes_per_line = width * 4;
  image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));  // only read
  if (!XInitImage(&image)) return;
  XPutImage(display_, window_, gc_, &image, 0, 0, at.x, at.y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
}

void X11Blit::Fill(const picture::Rect* rects, int count, uint32_t pixel) {
  if (!display_ || !TakeGc()) return;
  XSetForeground(display_, gc_, pixel);
  for (int i = 0; i < count; ++i)
    if (!rects[i].Empty())
      XFillRectangle(display_, window_, gc_, rects[i].x0, rects[i].y0,
                     static_cast<unsigned>(rects[i].x1 - rects[i].x0 + 1),
                     static_cast<unsigned>(rects[i].y1 - rects[i].y0 + 1));
}

void X11Blit::Flush() {
  if (display_) XFlush(display_);
}

}  // namespace hosts::sdl
