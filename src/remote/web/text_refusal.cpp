// The converter's refusal of a text, as a code with its values: where it stands, and the
// character or byte that stopped it.
#include <cstdlib>
#include <string>

#include "remote/web/console_impl.h"
#include "text/codepage.h"

namespace remote::web {
namespace {

// The number after `word` in text ("line 3" → 3); 0 when it is not there.
long NumberAfter(const std::string& text, const std::string& word) {
  const size_t at = text.find(word + " ");
  return at == std::string::npos ? 0
                                 : std::strtol(text.c_str() + at + word.size() + 1, nullptr, 10);
}

// The character U+XXXX names, as UTF-8, beside its number: "U+20AC «€»".
std::string Shown(const std::string& code_point) {
  const char32_t ch = static_cast<char32_t>(std::strtoul(code_point.c_str() + 2, nullptr, 16));
  std::string utf8;
  text::AppendUtf8(utf8, ch);
  return code_point + " «" + (ch >= 0x20 && ch != 0x7F ? utf8 : std::string("?")) + "»";
}

}  // namespace

Response TextRefusal(const std::string& error, std::string_view cannot_code) {
  nlohmann::json values = nlohmann::json::object();
  if (const long line = NumberAfter(error, "line"); line > 0) values["line"] = line;
  if (const long column = NumberAfter(error, "column"); column > 0) values["column"] = column;
  if (const size_t at = error.find("(byte 0x"); at != std::string::npos) {
    values["byte"] = error.substr(at + 6, 4);
    return ErrorResponse(422, "not_utf8", error, values);
  }
  const size_t at = error.find("U+");
  if (at != std::string::npos) {
    const size_t end = error.find(' ', at);
    values["char"] = Shown(error.substr(at, end == std::string::npos ? end : end - at));
  }
  return ErrorResponse(422, cannot_code, error, values);
}

}  // namespace remote::web
