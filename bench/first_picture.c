/* Milliseconds from the exec of a program to the first picture it puts on the screen: the
 * first time the root window of the display (a private Xvfb with a black root) shows a pixel
 * that is not black, looked at every millisecond. The program is then ended with SIGTERM.
 * Usage: first-picture TIMEOUT_MS PROGRAM [ARGS...]; prints the milliseconds, or fails.
 * Built by scripts/bench-compare.sh; not part of the system. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdint.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int Lit(Display* d, Window root, int w, int h) {
  XImage* im = XGetImage(d, root, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!im) return 0;
  int lit = 0;
  const unsigned long colour = im->red_mask | im->green_mask | im->blue_mask;
  const uint32_t probe = 1;
  const int host_lsb = *(const unsigned char*)&probe == 1;
  if (im->bits_per_pixel == 32 && (im->byte_order == LSBFirst) == host_lsb) {
    /* The common layout, read straight: XGetPixel for every pixel would take longer than the
     * millisecond between looks. */
    for (int y = 0; y < h && !lit; ++y) {
      const uint32_t* row = (const uint32_t*)(im->data + (size_t)y * im->bytes_per_line);
      for (int x = 0; x < w; ++x)
        if (row[x] & colour) { lit = 1; break; }
    }
  } else {
    for (int y = 0; y < h && !lit; ++y)
      for (int x = 0; x < w; ++x)
        if (XGetPixel(im, x, y) & colour) { lit = 1; break; }
  }
  XDestroyImage(im);
  return lit;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first-picture TIMEOUT_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const double timeout = atof(argv[1]);
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  if (Lit(d, root, a.width, a.height)) {
    fprintf(stderr, "first-picture: the screen is not black to begin with\n");
    return 2;
  }
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double seen = -1;
  while (NowMs() - start < timeout) {
    if (Lit(d, root, a.width, a.height)) {
      seen = NowMs() - start;
      break;
    }
    const struct timespec ms = {0, 1000000};
    nanosleep(&ms, NULL);
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  XCloseDisplay(d);
  if (seen < 0) return 1;
  printf("%.1f\n", seen);
  return 0;
}
