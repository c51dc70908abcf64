// Encoding and decoding with positions: UTF-8 is read one letter (base and combining marks) at
// a time, code-page bytes one at a time, and the first fault ends the conversion.
#include "text/convert.h"

#include <cstdio>

#include "text/codepage.h"
#include "text/charset.h"
#include "text/compose.h"

namespace text {
namespace {

// The controls a news file carries: tab, line feed, form feed, carriage return, and 26, which
// ends the text. Other controls are no characters of the code page.
bool IsTextControl(char32_t ch) {
  return ch == 0x09 || ch == 0x0A || ch == 0x0C || ch == 0x0D || ch == 0x1A;
}

std::string At(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

std::string CodePoint(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

std::string Byte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

// Counts one replacement, keeping the position of the first for the caller's report.
void NoteReplaced(Outcome& r, std::size_t line, std::size_t column) {
  if (r.replaced++ == 0) {
    r.first_replaced_line = line;
    r.first_replaced_column = column;
  }
}

// The line and column at which the character starting at byte `offset` of UTF-8 text stands.
// Text that is not valid UTF-8 counts a byte as a character.
void PositionIn(std::string_view utf8, std::size_t offset, std::size_t& line, std::size_t& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < utf8.size();) {
    char32_t ch = 0;
    int len = text::DecodeUtf8(utf8.data() + i, utf8.size() - i, &ch);
    if (len == 0) {
      len = 1;
      ch = 0xFFFD;
    }
    if (ch == '\n') {
      ++line;
      column = 1;
    } else if (!IsCombiningMark(ch)) ++column;
    i += static_cast<std::size_t>(len);
  }
}

// UTF-8 to code-page bytes, one letter (a base and its combining marks) at a time.
class Encoder {
 public:
  Encoder(std::string_view in, const Options& opt, Outcome& r)
      : in_(in),
        opt_(opt),
        r_(r),
        replacement_(static_cast<char>(text::FromUnicode(opt.replacement))) {}

  bool Run() {
    while (i_ < in_.size()) {
      char32_t base = 0;
      int len = Decode(i_, base);
      ++column_;
      if (len == 0 && !opt_.replace) {
        r_.error = At(line_, column_) + "invalid UTF-8 (byte " +
                   Byte(static_cast<unsigned char>(in_[i_])) + "); is the text in another charset?";
        return false;
      }
      if (len == 0) {
        // Replacing: each maximal subpart is one character that cannot be written, taking the
        // combining marks after it along, as a letter would.
        len = text::IllFormedLength(in_.data() + i_, in_.size() - i_);
        base = 0xFFFD;
      }
      const bool first = i_ == 0;
      i_ += static_cast<std::size_t>(len);
      if (base == 0xFEFF && first) {
        column_ = 0;
        continue;
      }  // a byte order mark, no text
      if (!(base < 0x20 || base == 0x7F ? Control(base) : Letter(base))) return false;
    }
    return true;
  }

 private:
  int Decode(std::size_t at, char32_t& ch) const {
    return text::DecodeUtf8(in_.data() + at, in_.size() - at, &ch);
  }

  bool Control(char32_t ch) {
    if (IsTextControl(ch) || (ch == 0 && opt_.nul_page_end)) r_.output += static_cast<char>(ch);
    else if (!Unwritable(ch)) return false;
    if (ch == '\n') {
      ++line_;
      column_ = 0;
    }
    return true;
  }

  bool Letter(char32_t base) {
    char32_t marks[16];
    std::size_t count = 0;
    int len;
    for (char32_t m; i_ < in_.size() && (len = Decode(i_, m)) != 0 && IsCombiningMark(m);) {
      // No code-page letter has more than two marks, so the first few tell which one spoils
      // a longer pile; the rest are taken into the same letter.
      if (count < sizeof marks / sizeof marks[0]) marks[count++] = m;
      i_ += static_cast<std::size_t>(len);
    }
    const Composed c = Compose(base, marks, count);
    if (c.byte >= 0) {
      r_.output += static_cast<char>(c.byte);
      return true;
    }
    // With --replace the whole letter, marks and all, is one replacement: one column on screen.
    return Unwritable(c.bad == Composed::kBadBase ? base : marks[c.bad]);
  }

  // Replaces what the code page cannot hold, or stops with the error naming it.
  bool Unwritable(char32_t culprit) {
    if (opt_.replace) {
      r_.output += replacement_;
      NoteReplaced(r_, line_, column_);
      return true;
    }
    r_.error = At(line_, column_) + CodePoint(culprit) + " cannot be written in the code page";
    return false;
  }

  std::string_view in_;
  const Options& opt_;
  Outcome& r_;
  const char replacement_;
  std::size_t i_ = 0, line_ = 1, column_ = 0;
};

bool EncodeText(std::string_view in, const Options& opt, Outcome& r) {
  return Encoder(in, opt, r).Run();
}

// Code-page bytes to UTF-8.
bool DecodeText(std::string_view in, const Options& opt, Outcome& r) {
  std::size_t line = 1, column = 0;
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    ++column;
    const char32_t ch = text::ToUnicode(b);
    if (ch != 0 || IsTextControl(b) || (b == 0 && opt.nul_page_end)) {
      text::AppendUtf8(r.output, ch != 0 ? ch : b);
    } else if (opt.replace) {
      text::AppendUtf8(r.output, opt.replacement);
      NoteReplaced(r, line, column);
    } else {
      r.error = At(line, column) + "byte " + Byte(b) + " is not a character of the code page";
      return false;
    }
    if (b == '\n') {
      ++line;
      column = 0;
    }
  }
  return true;
}

void ApplyCrlf(std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  text.swap(out);
}

bool NeedsCharset(const Options& opt) { return !opt.charset.empty() && !IsUtf8Name(opt.charset); }

Outcome EncodeFromCharset(std::string_view input, const Options& opt) {
  Outcome r;
  Recoded utf8 = Recode(input, opt.charset, "UTF-8");
  if (!utf8.ok) {
    // Converting the part before the fault on its own also flushes what the converter held
    // back, so the column counts every character before it.
    const Recoded before = Recode(input.substr(0, utf8.bad_offset), opt.charset, "UTF-8");
    std::size_t line, column;
    PositionIn(before.text, before.text.size(), line, column);
    const std::string what =
        utf8.bad_offset < input.size()
            ? "byte " + Byte(static_cast<unsigned char>(input[utf8.bad_offset]))
            : std::string("a character cut short at the end");
    r.error = At(line, column) + "invalid " + opt.charset + " input (" + what + ")";
    return r;
  }
  r.ok = EncodeText(utf8.text, opt, r);
  return r;
}

}  // namespace

bool UsableReplacement(char32_t ch) { return ch >= 0x20 && text::FromUnicode(ch) >= 0x20; }

Outcome Convert(std::string_view input, const Options& opt) {
  Outcome r;
  if (opt.direction == Direction::Encode) {
    if (NeedsCharset(opt)) r = EncodeFromCharset(input, opt);
    else r.ok = EncodeText(input, opt, r);
    if (r.ok && opt.crlf) ApplyCrlf(r.output);
  } else {
    r.ok = DecodeText(input, opt, r);
    if (r.ok && opt.crlf) ApplyCrlf(r.output);
    if (r.ok && NeedsCharset(opt)) {
      Recoded out = Recode(r.output, "UTF-8", opt.charset);
      if (!out.ok) {
        std::size_t line, column;
        PositionIn(r.output, out.bad_offset, line, column);
        char32_t ch = 0;
        text::DecodeUtf8(r.output.data() + out.bad_offset, r.output.size() - out.bad_offset, &ch);
        r.ok = false;
        r.error = At(line, column) + CodePoint(ch) + " cannot be written in " + opt.charset;
      } else {
        r.output.swap(out.text);
      }
    }
  }
  if (!r.ok) r.output.clear();
  return r;
}

}  // namespace text
