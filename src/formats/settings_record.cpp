// The settings record.
#include "formats/settings_record.h"

namespace formats {

void EncodeSettings(const SettingsRecord& r, uint8_t out[kSettingsSize]) {
  const auto size = static_cast<uint16_t>(r.CharSize);
  const auto delay = static_cast<uint16_t>(r.iDelay);
  out[0] = static_cast<uint8_t>(size & 0xFF);
  out[1] = static_cast<uint8_t>(size >> 8);
  out[2] = static_cast<uint8_t>(delay & 0xFF);
  out[3] = static_cast<uint8_t>(delay >> 8);
  out[4] = r.FGColor;  // the colour word BGColor * 256 + FGColor, little-endian
  out[5] = r.BGColor;
}

SettingsRecord DecodeSettings(const uint8_t in[kSettingsSize]) {
  SettingsRecord r;
  r.CharSize = static_cast<int16_t>(in[0] | (in[1] << 8));
  r.iDelay = static_cast<int16_t>(in[2] | (in[3] << 8));
  r.FGColor = in[4];
  r.BGColor = in[5];
  return r;
}

// A magnification outside 1-8 would divide the screen metrics by zero or overflow them, and a
// colour above 15 has no palette entry. A negative page time is kept, as the page time dialog
// accepts it.
std::string SettingsProblem(const SettingsRecord& r) {
  if (r.CharSize < 1 || r.CharSize > 8)
    return "the magnification " + std::to_string(r.CharSize) + " is outside 1-8";
  if (r.FGColor > 15) return "the text colour " + std::to_string(r.FGColor) + " is outside 0-15";
  if (r.BGColor > 15)
    return "the background colour " + std::to_string(r.BGColor) + " is outside 0-15";
  return {};
}

bool SettingsUsable(const SettingsRecord& r) { return SettingsProblem(r).empty(); }

std::string SettingsFileProblem(std::string_view bytes) {
  if (bytes.size() < static_cast<size_t>(kSettingsSize))
    return "a settings file holds " + std::to_string(kSettingsSize) + " bytes, this one " +
           std::to_string(bytes.size());
  uint8_t record[kSettingsSize];
  for (int i = 0; i < kSettingsSize; ++i) record[i] = static_cast<uint8_t>(bytes[i]);
  return SettingsProblem(DecodeSettings(record));
}

}  // namespace formats
