// Key names and the US keyboard layout's scan codes, as the BIOS reports them.
#include "formats/key_names.h"

#include <cctype>

namespace formats {
namespace {

struct NamedKey {
  const char* name;
  uint16_t code;  // (scan << 8) | character
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D},     {"Esc", 0x011B},  {"Space", 0x3920}, {"Tab", 0x0F09},
    {"Backspace", 0x0E08}, {"F1", 0x3B00},   {"F2", 0x3C00},    {"F3", 0x3D00},
    {"F4", 0x3E00},        {"F5", 0x3F00},   {"F6", 0x4000},    {"F7", 0x4100},
    {"F8", 0x4200},        {"F9", 0x4300},   {"F10", 0x4400},   {"Up", 0x4800},
    {"Down", 0x5000},      {"Left", 0x4B00}, {"Right", 0x4D00}, {"Home", 0x4700},
    {"End", 0x4F00},       {"PgUp", 0x4900}, {"PgDn", 0x5100},  {"Ins", 0x5200},
    {"Del", 0x5300},
};

struct ScanRow {
  uint8_t scan;
  char plain, shifted;  // the characters of the key without and with Shift
};

constexpr ScanRow kUsLayout[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'},   {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('},   {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},   {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},   {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'},   {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'},   {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'},   {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'},   {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'},   {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '}, {0x0F, '\t', '\t'},
};

bool SameName(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

}  // namespace

// Names compare without regard to case: no name is one character long, so "key e" and
// "key E" stay the letters.
int KeyCodeOfName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys)
    if (SameName(name, key.name)) return key.code;
  return -1;
}

uint16_t KeyCodeOfByte(uint8_t byte) {
  for (const ScanRow& row : kUsLayout)
    if (static_cast<uint8_t>(row.plain) == byte || static_cast<uint8_t>(row.shifted) == byte)
      return static_cast<uint16_t>((row.scan << 8) | byte);
  return byte;
}

}  // namespace formats
