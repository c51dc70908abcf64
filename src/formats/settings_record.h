// The settings file: one 6-byte little-endian record of magnification, page time, text colour
// and background colour. Only the first 6 bytes count; a shorter file, or a record the display
// cannot use, changes nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

constexpr int kSettingsSize = 6;

struct SettingsRecord {
  int16_t CharSize;
  int16_t iDelay;
  uint8_t FGColor;
  uint8_t BGColor;
};

void EncodeSettings(const SettingsRecord& record, uint8_t out[kSettingsSize]);
SettingsRecord DecodeSettings(const uint8_t in[kSettingsSize]);
// Why the display cannot use the record (magnification 1-8, colour numbers 0-15); empty when
// it can.
std::string SettingsProblem(const SettingsRecord& record);
bool SettingsUsable(const SettingsRecord& record);
// Why the board's reader would apply nothing from a file of these bytes (too short, or a record
// it cannot use); empty when it would apply them.
std::string SettingsFileProblem(std::string_view bytes);

}  // namespace formats
