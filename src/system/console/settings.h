// The settings file: one 6-byte little-endian record of magnification, page time, text colour
// and background colour.
#pragma once
#include <cstdint>

namespace kovane {

constexpr int kSettingsSize = 6;

struct SettingsRecord {
  int16_t CharSize;
  int16_t iDelay;
  uint8_t FGColor;
  uint8_t BGColor;
};

void EncodeSettings(const SettingsRecord& record, uint8_t out[kSettingsSize]);
SettingsRecord DecodeSettings(const uint8_t in[kSettingsSize]);
// Whether the display can use the record: magnification 1-8, colour numbers 0-15.
bool SettingsUsable(const SettingsRecord& record);

// Writes the current settings to name. The old file, if any, is replaced only by a complete
// new one. False when the file cannot be written (nothing is changed then).
bool WriteDacTinh(const char* name);

// Reads the settings file name (a final line feed is cut off) and applies it: 1 when applied,
// 0 otherwise. Reports a file that will not open on row 4; a short or unusable record changes
// nothing, silently.
int16_t GetDacTinh(char* name);

}  // namespace kovane
