// Keys from the web as BIOS key codes (scan code << 8 | character), the codes the board's own
// keyboard produces, so that a key from a browser takes the same path as one typed at the board.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace remote::web {

struct KeysOutcome {
  bool ok = false;
  std::vector<uint16_t> codes;
  std::string error;        // with !ok: which key or character could not be pressed
  std::string unknown_key;  // with !ok: the name that is no key; empty when the text failed
};

// names: key names ("Esc", "Enter", "F1", "PgDn", ...) or single characters ("c", "ư"), then
// text typed character by character (UTF-8, NFC or decomposed).
KeysOutcome KeyCodes(const std::vector<std::string>& names, std::string_view text);

}  // namespace remote::web
