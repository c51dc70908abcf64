// The code page as Unicode. The letters stand here in byte order; the glyph code's
// decomposition table holds the same letters by vowel and tone, and a test checks one
// against the other.
#include "text/codepage.h"

#include <array>
#include <cstddef>

namespace text {
namespace {

// 0x80-0xFE in byte order. In each vowel the tones run acute, grave, hook, tilde, dot below;
// a vowel with a cap mark starts with its toneless form.
// clang-format off
constexpr char kHighLetters[] =
    "áàảãạ" "âấầẩẫậ" "ăắằẳẵặ" "éèẻẽẹ" "êếềểễệ" "íìỉĩị" "óòỏõọ" "ôốồổỗộ" "ơớờởỡợ"
    "úùủũụ" "ưứừửữự"
    "ÁÀẢÃẠ" "ÂẤẦẨẪẬ" "ĂẮẰẲẴẶ" "ÉÈẺẼẸ" "ÊẾỀỂỄỆ" "ÍÌỈĨỊ" "ÓÒỎÕỌ" "ÔỐỒỔỖỘ" "ƠỚỜỞỠỢ"
    "ÚÙỦŨỤ" "ƯỨỪỬỮỰ" "ÝỲỶỸỴ";
// clang-format on

// The code-437 shapes of 0x00-0x1F, 0x7F-0xFF.
constexpr char kCp437Low[] = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char kCp437High[] =
    "⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙"
    "╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// Decodes a UTF-8 literal into exactly n code points (checked at compile time).
template <std::size_t N>
constexpr std::array<char32_t, N> Decode(const char* s) {
  std::array<char32_t, N> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; s[i] != 0 && n < N;) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if (b < 0xE0) {
      c = b & 0x1F;
      len = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F;
      len = 3;
    } else {
      c = b & 0x07;
      len = 4;
    }
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out[n++] = c;
    i += len;
  }
  if (n != N) throw "wrong number of characters";  // fails the constant evaluation
  return out;
}

constexpr auto kHigh = Decode<127>(kHighLetters);
constexpr auto kLow437 = Decode<32>(kCp437Low);
constexpr auto kHigh437 = Decode<129>(kCp437High);

constexpr std::array<char32_t, 256> BuildTable() {
  std::array<char32_t, 256> t{};
  for (int b = 0x20; b < 0x7F; ++b) t[b] = static_cast<char32_t>(b);
  t[0x40] = U'đ';
  t[0x5E] = U'Đ';
  t[0x60] = U'ý';
  t[0x7B] = U'ỳ';
  t[0x7C] = U'ỷ';
  t[0x7D] = U'ỹ';
  t[0x7E] = U'ỵ';
  for (int b = 0x80; b <= 0xFE; ++b) t[b] = kHigh[b - 0x80];
  return t;
}

constexpr std::array<char32_t, 256> kTable = BuildTable();

}  // namespace

char32_t ToUnicode(uint8_t byte) { return kTable[byte]; }

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 0x20) return byte == 0 ? U' ' : kLow437[byte];
  if (byte < 0x7F) return byte;
  return kHigh437[byte - 0x7F];
}

char32_t ShapeOf(uint8_t byte) {
  if (byte == 0) return U' ';
  char32_t u = kTable[byte];
  return u != 0 ? u : Cp437ToUnicode(byte);
}

int FromUnicode(char32_t ch) {
  if (ch < 0x20) return static_cast<int>(ch);
  for (int b = 0x20; b < 256; ++b)
    if (kTable[b] == ch) return b;
  return -1;
}

int EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t ch) {
  char buf[4];
  out.append(buf, static_cast<std::size_t>(EncodeUtf8(ch, buf)));
}

int DecodeUtf8(const char* s, std::size_t n, char32_t* ch) {
  if (n == 0) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    *ch = b0;
    return 1;
  }
  int len;
  char32_t c;
  char32_t min;  // the smallest value this length may carry; below it the form is overlong
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
    min = 0x10000;
  } else return 0;
  if (n < static_cast<std::size_t>(len)) return 0;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *ch = c;
  return len;
}

int IllFormedLength(const char* s, std::size_t n) {
  if (n == 0) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int len;                                // the sequence this lead byte starts
  unsigned char low = 0x80, high = 0xBF;  // the range of its second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) low = 0xA0;   // below: overlong
    if (b0 == 0xED) high = 0x9F;  // above: a surrogate
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) low = 0x90;   // below: overlong
    if (b0 == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return 1;  // a continuation byte, C0, C1 or F5-FF: no sequence starts here
  }
  int taken = 1;
  for (; taken < len && static_cast<std::size_t>(taken) < n; ++taken) {
    const auto b = static_cast<unsigned char>(s[taken]);
    if (taken == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) break;
  }
  // A whole sequence is no fault; callers ask only where DecodeUtf8 failed.
  return taken < len ? taken : 1;
}

}  // namespace text
