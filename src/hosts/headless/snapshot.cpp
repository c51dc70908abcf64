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

namespace hosts::headless {

bool WriteScreenPng(const std::string& path, std::string* error) {
  if (machine::machine.mode == machine::DisplayMode::Graphics)
    return picture::WriteGraphicsPng(path, machine::machine.fb, error);
  // The shot shows the cursor and the blinking characters in their visible phase.
  const auto pixels =
      std::make_unique<uint8_t[][picture::kTextPixelWidth]>(picture::kTextPixelHeight);
  picture::RenderTextScreen(machine::machine.text, picture::TextRenderPhase{}, pixels.get());
  // The rows lie in one contiguous block, so the address of the first pixel passes the whole
  // picture.
  return formats::WriteIndexedPng(path, picture::kTextPixelWidth, picture::kTextPixelHeight,
                                  &pixels[0][0], picture::kTextColours, error);
}

std::string TextScreenUtf8(const machine::TextScreen& screen) {
  std::string out;
  // Three bytes hold any character up to U+FFFF in UTF-8, so 80 cells and a newline need at most
  // 241 bytes a row and 6025 in all; a longer one would only make the string grow.
  out.reserve(machine::kTextRows * (machine::kTextColumns * 3 + 1));
  for (const auto& row : screen.cells) {
    for (const machine::Cell& cell : row) text::AppendUtf8(out, text::ShapeOf(cell.ch));
    out.push_back('\n');
  }
  return out;
}

bool WriteTextScreen(const std::string& path, std::string* error) {
  const std::string text = TextScreenUtf8(machine::machine.text);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const int saved = errno;
  // The stream is buffered, so a full disk may show only when fclose writes out the rest; a
  // complete fwrite alone does not prove success.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok && error) *error = std::strerror(saved ? saved : errno);
  return ok;
}

}  // namespace hosts::headless
