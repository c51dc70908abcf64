// The 6-byte settings record, read for the renderer with errors it can print.
#pragma once
#include <string>

namespace render {

// Applies the record of `path` to the shared settings (CharSize, iDelay, FGColor, BGColor).
// False, with the reason in *error and the settings unchanged, when the file cannot be read,
// holds fewer than 6 bytes, or holds values the display cannot use.
bool ReadSettings(const std::string& path, std::string* error);

}  // namespace render
