#include "remote/web/png_encode.h"

#include <cstdint>
#include <vector>

#include "formats/png_file.h"

namespace remote::web {

bool EncodePng(const Picture& picture, std::string* out) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return false;
  // The screenshots' encoder, which keeps its deflate state from one picture to the next in
  // each of the server's threads.
  static thread_local std::vector<uint8_t> file;
  if (!formats::EncodeIndexedPng(picture.width, picture.height, picture.indices.data(),
                                 picture.rgb.data(), &file))
    return false;
  out->assign(file.begin(), file.end());
  return true;
}

}  // namespace remote::web
