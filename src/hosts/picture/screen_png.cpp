#include "hosts/picture/screen_png.h"

#include <cstdint>

#include "formats/png_file.h"

namespace platform {

bool WriteGraphicsPng(const std::string& path, const Framebuffer& fb, std::string* error) {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = HardwareRgb(fb.palette.colors[i]);
  return formats::WriteIndexedPng(path, kScreenWidth, kScreenHeight, &fb.pixels[0][0], rgb, error);
}

}  // namespace platform
