// The settings file: one 6-byte little-endian record of magnification, page time, text colour
// and background colour.
#pragma once
#include <cstdint>

#include "formats/settings_record.h"

namespace sys {

// The record is formats/settings_record.h, shared with the consoles that write settings files.
using formats::DecodeSettings;
using formats::EncodeSettings;
using formats::kSettingsSize;
using formats::SettingsRecord;
using formats::SettingsUsable;

// Writes the current settings to name. The old file, if any, is replaced only by a complete
// new one. False when the file cannot be written (nothing is changed then).
bool WriteDacTinh(const char* name);

// Reads the settings file name (a final line feed is cut off) and applies it: 1 when applied,
// 0 otherwise. Reports a file that will not open on row 4; a short or unusable record changes
// nothing, silently.
int16_t GetDacTinh(char* name);

}  // namespace sys
