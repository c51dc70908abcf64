/*
 * Resolves the 16 palette entries to RGB once, then hands the PNG writer that table with the
 * screen's colour numbers unconverted.
 */
#include "hosts/picture/screen_png.h"

#include <cstdint>

#include "formats/png_file.h"

namespace hosts::picture {

bool WriteGraphicsPng(const std::string& path, const machine::Framebuffer& fb, std::string* error) {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = machine::HardwareRgb(fb.palette.colors[i]);
  // The rows lie end to end, so one pointer covers the screen.
  return formats::WriteIndexedPng(path, machine::kScreenWidth, machine::kScreenHeight,
                                  &fb.pixels[0][0], rgb, error);
}

}  // namespace hosts::picture
