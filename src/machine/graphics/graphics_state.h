// The BGI drawing state: colour, line and fill style, text style, justification, viewport,
// result code. Owned by the graphics surface (graphics*.cpp). The defaults are the
// adapter's after initgraph.
#pragma once
#include <cstdint>

namespace machine {

struct GraphicsState {
  bool initialised = false;
  int mode = 0;    // graphics mode in force (2: 640x480x16)
  int result = 0;  // graphresult: last error code, 0 after it has been read
  int color = 15;
  int bkcolor = 0;
  int line_style = 0;
  unsigned line_pattern = 0xFFFF;
  int thickness = 1;
  int fill_pattern = 1;
  int fill_color = 15;
  int font = 0;
  int direction = 0;
  int char_size = 1;
  int mult_x = 1, div_x = 1, mult_y = 1, div_y = 1;
  int horiz = 0;  // 0 left, 1 centre, 2 right
  int vert = 2;   // 0 bottom, 1 centre, 2 top
  int vp_left = 0, vp_top = 0, vp_right = 639, vp_bottom = 479, vp_clip = 1;
  int cp_x = 0, cp_y = 0;  // current position, relative to the viewport

  bool operator==(const GraphicsState&) const = default;
};

}  // namespace machine
