// The settings record for the renderer: 6 bytes, little-endian int16 CharSize and iDelay,
// then the text and background colour numbers.
#include "settings_record.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "platform/files.h"

namespace render {

// The four settings are assigned only after the length and range checks have passed, so a refused
// file leaves them all as they were.
bool ReadSettings(const std::string& path, std::string* error) {
  FILE* file = platform::OpenFile(path.c_str(), "rb", /*regular_only=*/true);
  if (!file) {
    *error = "cannot read the settings file " + path + ": " +
             (errno ? std::strerror(errno) : "not a regular file");
    return false;
  }
  uint8_t record[6];
  const size_t got = std::fread(record, 1, sizeof record, file);
  std::fclose(file);
  // A longer file is accepted, since at most the first 6 bytes are read.
  if (got < sizeof record) {
    *error = path + ": a settings file holds 6 bytes, this one " + std::to_string(got);
    return false;
  }
  // The low byte comes first: 03 00 gives 3. The cast keeps the sign, so FF FF becomes -1 and is
  // refused below along with 0.
  const auto size = static_cast<int16_t>(record[0] | (record[1] << 8));
  const auto delay = static_cast<int16_t>(record[2] | (record[3] << 8));
  if (size < 1 || size > 8) {
    *error = path + ": magnification " + std::to_string(size) + " is not 1-8";
    return false;
  }
  // The bytes are unsigned, so only the upper bound needs a check.
  if (record[4] > 15 || record[5] > 15) {
    *error = path + ": colour numbers " + std::to_string(record[4]) + " and " +
             std::to_string(record[5]) + " are not both 0-15";
    return false;
  }
  kovane::g.CharSize = size;
  kovane::g.iDelay = delay;
  kovane::g.FGColor = record[4];
  kovane::g.BGColor = record[5];
  return true;
}

}  // namespace render
