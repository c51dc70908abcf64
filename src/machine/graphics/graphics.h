// The graphics surface the system draws through: the BGI operations it calls, with the
// semantics it relies on, over machine::machine.fb and .gfx. In a namespace of its own
// because the BGI names clash with POSIX and curses.
#pragma once
#include <cstdint>

#include "machine/graphics/framebuffer.h"

namespace bgi {

// Drivers and modes.
constexpr int DETECT = 0;
constexpr int VGA = 9;
constexpr int VGAHI = 2;
// Result codes.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grInvalidDriver = -4;
constexpr int grFontNotFound = -8;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;
// Styles.
constexpr int SOLID_LINE = 0;
constexpr int DOTTED_LINE = 1;
constexpr int CENTER_LINE = 2;
constexpr int DASHED_LINE = 3;
constexpr int USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int DEFAULT_FONT = 0;
constexpr int TRIPLEX_FONT = 1;
constexpr int SANS_SERIF_FONT = 3;
constexpr int HORIZ_DIR = 0;
constexpr int VERT_DIR = 1;
constexpr int USER_CHAR_SIZE = 0;
constexpr int LEFT_TEXT = 0;
constexpr int CENTER_TEXT = 1;
constexpr int RIGHT_TEXT = 2;
constexpr int BOTTOM_TEXT = 0;
constexpr int TOP_TEXT = 2;

using palettetype = machine::Palette;

struct viewporttype {
  int left, top, right, bottom;
  int clip;
};

// Adapter detection: VGA (9) and mode 2 while the host has a display, else grNotDetected (-2)
// in *driver (and in graphresult).
void detectgraph(int* driver, int* mode);
// Enters graphics mode (the host shows the surface): surface cleared to 0, default palette,
// full-screen viewport with clipping, defaults of every style. Only VGA mode 2 is served;
// anything else sets *driver to a negative code and leaves the mode unchanged.
void initgraph(int* driver, int* mode, const char* path);
int getgraphmode();     // the mode in force, or -1 when not in graphics mode
int graphresult();      // the last error code (0 or negative), then resets it to 0
void restorecrtmode();  // back to text mode: text screen blanked, built-in font; no-op in text mode

void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();  // fills the viewport with colour 0; current position to (0,0)
void getviewsettings(viewporttype* vp);

void setcolor(int color);
void setbkcolor(int color);  // entry 0 takes the current value of entry color (0: black)
void setpalette(int colornum, int color);  // changes at once what pixels of colornum show
void getpalette(palettetype* palette);

void setlinestyle(int style, unsigned pattern, int thickness);
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);  // filled, inclusive, no outline

void settextstyle(int font, int direction, int charsize);
void setusercharsize(int multx, int divx, int multy, int divy);
void settextjustify(int horiz, int vert);
void outtextxy(int x, int y, const char* text);  // only the glyphs' own pixels are set
int textheight(const char* text);
int textwidth(const char* text);

void line(int x1, int y1, int x2, int y2);  // both end points drawn; does not move the position
void arc(int x, int y, int stangle, int endangle, int radius);

int getpixel(int x, int y);  // colour number at absolute screen coordinates (tests, tools)

}  // namespace bgi
