// Screenshots and text dumps of the machine as it stands.
#include "hosts/headless/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "text/codepage.h"
#include "machine/machine.h"
#include "formats/png_file.h"
#include "hosts/picture/screen_png.h"
#include "hosts/picture/textrender.h"

namespace platform::headless {

bool WriteScreenPng(const std::string& path, std::string* error) {
  if (machine.mode == DisplayMode::Graphics) return WriteGraphicsPng(path, machine.fb, error);
  // The shot shows the cursor and the blinking characters in their visible phase.
  const auto pixels = std::make_unique<uint8_t[][kTextPixelWidth]>(kTextPixelHeight);
  RenderTextScreen(machine.text, TextRenderPhase{}, pixels.get());
  return formats::WriteIndexedPng(path, kTextPixelWidth, kTextPixelHeight, &pixels[0][0],
                                  kTextColours, error);
}

std::string TextScreenUtf8(const TextScreen& screen) {
  std::string out;
  out.reserve(kTextRows * (kTextColumns * 3 + 1));
  for (const auto& row : screen.cells) {
    for (const Cell& cell : row) codepage::AppendUtf8(out, codepage::ShapeOf(cell.ch));
    out.push_back('\n');
  }
  return out;
}

bool WriteTextScreen(const std::string& path, std::string* error) {
  const std::string text = TextScreenUtf8(machine.text);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const int saved = errno;
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok && error) *error = std::strerror(saved ? saved : errno);
  return ok;
}

}  // namespace platform::headless
