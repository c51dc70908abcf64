// The pointer the X server shows now, for the window tests: prints how many of its pixels are
// not fully transparent (XFixes' cursor image). A board's fullscreen window shows none.
// Usage: kovane-test-pointer
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "kovane-test-pointer: no display\n");
    return 2;
  }
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "kovane-test-pointer: the server has no XFIXES\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (!image) {
    std::fprintf(stderr, "kovane-test-pointer: no cursor image\n");
    return 2;
  }
  unsigned long shown = 0;
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i)
    if (image->pixels[i] >> 24) ++shown;  // the alpha of 0xAARRGGBB
  std::printf("%lu\n", shown);
  XFree(image);
  XCloseDisplay(d);
  return 0;
}
