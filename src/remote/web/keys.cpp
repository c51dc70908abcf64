// Key names and typed text from the web, through the machine's own table of keys.
#include "remote/web/keys.h"

#include <cstdio>

#include "formats/key_names.h"
#include "text/convert.h"

namespace remote::web {
namespace {

// Appends the keys of UTF-8 text; false when a character is no letter the board can type.
bool TypeText(std::string_view text, std::vector<uint16_t>* codes, std::string* error) {
  text::Options options;
  options.direction = text::Direction::Encode;
  const text::Outcome encoded = text::Convert(text, options);
  if (!encoded.ok) {
    *error = encoded.error;
    return false;
  }
  for (char c : encoded.output) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 && byte != '\t') {
      char code_point[8];
      std::snprintf(code_point, sizeof code_point, "U+%04X", byte);
      *error = std::string("control character ") + code_point + " cannot be typed; use a key name";
      return false;
    }
    codes->push_back(formats::KeyCodeOfByte(byte));
  }
  return true;
}

}  // namespace

KeysOutcome KeyCodes(const std::vector<std::string>& names, std::string_view text) {
  KeysOutcome out;
  for (const std::string& name : names) {
    const int code = formats::KeyCodeOfName(name);
    if (code >= 0) {
      out.codes.push_back(static_cast<uint16_t>(code));
      continue;
    }
    std::string error;
    const size_t before = out.codes.size();
    if (name.empty() || !TypeText(name, &out.codes, &error) || out.codes.size() != before + 1) {
      out.codes.clear();
      out.error = "unknown key '" + name + "'";
      out.unknown_key = name;
      return out;
    }
  }
  if (!TypeText(text, &out.codes, &out.error)) {
    out.codes.clear();
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace remote::web
