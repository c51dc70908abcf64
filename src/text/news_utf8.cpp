// The UTF-8 test and the conversion of news files, over the converter that kovane-conv uses,
// so that a board and a converted twin of the same file always hold the same bytes.
#include "text/news_utf8.h"

#include "text/codepage.h"
#include "text/convert.h"

namespace text {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IsUtf8News(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return true;
  bool multi_byte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t ch;
    const int len = text::DecodeUtf8(bytes.data() + i, bytes.size() - i, &ch);
    if (len == 0) return false;
    multi_byte = multi_byte || len > 1;
    i += static_cast<std::size_t>(len);
  }
  return multi_byte;
}

CodePageNews NewsToCodePage(std::string_view bytes) {
  if (IsUtf8News(bytes)) return Utf8NewsToCodePage(bytes);
  CodePageNews news;
  news.bytes.assign(bytes);
  return news;
}

CodePageNews Utf8NewsToCodePage(std::string_view bytes) {
  CodePageNews news;
  text::Options options;
  options.direction = text::Direction::Encode;
  options.replace = true;
  options.replacement = U'?';
  // A malformed sequence (only a file with the byte order mark can hold one here) is one '?'
  // for each maximal subpart, as the converter replaces it.
  text::Outcome r = text::Convert(bytes, options);
  if (!r.ok) {
    // Replacing, the converter has no failure left; should one appear, the bytes are shown as
    // they are rather than lost.
    news.bytes.assign(bytes);
    return news;
  }
  news.bytes = std::move(r.output);
  news.converted = true;
  news.replaced = r.replaced;
  news.line = r.first_replaced_line;
  news.column = r.first_replaced_column;
  return news;
}

std::string ReplacementReport(std::string_view file_name, const CodePageNews& news) {
  if (news.replaced == 0) return {};
  std::string s(file_name);
  s += ": line " + std::to_string(news.line) + ", column " + std::to_string(news.column) + ": ";
  if (news.replaced == 1) {
    s += "a character the code page cannot hold is shown as ?";
  } else {
    s += std::to_string(news.replaced) + " characters the code page cannot hold are shown as ?";
    s += " (this is the first)";
  }
  return s;
}

}  // namespace text
