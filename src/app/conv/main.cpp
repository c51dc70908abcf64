// kovane-conv: converts news texts between the code page and UTF-8 or another Vietnamese charset,
// standard input to standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "text/codepage.h"
#include "text/charset.h"
#include "text/convert.h"

namespace {

// Also the status when standard input cannot be read, not just when a text will not convert.
constexpr int kExitConversion = 1;
constexpr int kExitUsage = 2;

constexpr const char kUsage[] =
    "Usage: kovane-conv --encode | --decode [--charset NAME] [--replace C] [--crlf]\n"
    "Converts news text between KOVANE's code page and UTF-8, standard input to standard output.\n"
    "\n"
    "  --encode          UTF-8 (precomposed or with combining marks) to the code page\n"
    "  --decode          the code page to UTF-8\n"
    "  --charset NAME    use the charset NAME in place of UTF-8 (any Vietnamese charset iconv\n"
    "                    knows: VISCII, TCVN5712-1, CP1258, ...)\n"
    "  --replace C       write the character C for what cannot be converted, and count the\n"
    "                    replacements on standard error; C must be a character of the code page;\n"
    "                    malformed UTF-8 becomes one C for each maximal subpart\n"
    "  --crlf            end lines with CR LF (DOS line ends) where they end with a lone LF\n"
    "  --help            show this help and exit\n"
    "\n"
    "Without --replace a character that cannot be converted is reported with its line and\n"
    "column and nothing is written. Exit status: 0 done, 1 the text could not be converted or\n"
    "written, 2 bad usage.\n";

// Returns the usage status, so that each check in main can print its message and leave in one
// statement.
int Usage(const std::string& message) {
  std::fprintf(stderr, "kovane-conv: %s\nTry 'kovane-conv --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

// Takes "--name VALUE" or "--name=VALUE"; advances i past the value.
bool TakeValue(int argc, char** argv, int& i, const char* name, std::string& value, bool& bad) {
  const std::size_t n = std::strlen(name);
  // Only the prefix is compared here; the character after it decides the rest. For --charset n is
  // 9, so "--charset=VISCII" gives "VISCII", while "--charsets" has neither '=' nor the end of the
  // word there and finishes in main as an unknown option.
  if (std::strncmp(argv[i], name, n) != 0) return false;
  if (argv[i][n] == '=') {
    value = argv[i] + n + 1;
    return true;
  }
  if (argv[i][n] != 0) return false;
  if (i + 1 >= argc) {
    // Still returns true: the option was recognised, and bad tells main that its value is missing.
    // False would send the word on to the unknown option branch.
    bad = true;
    return true;
  }
  value = argv[++i];
  return true;
}

// The single character of a --replace argument, or 0 when it is not exactly one.
char32_t SingleCharacter(const std::string& text) {
  char32_t ch = 0;
  const int len = text::DecodeUtf8(text.data(), text.size(), &ch);
  // The decoded length must cover the whole argument: "ab" decodes to one byte of two and gives 0.
  // Testing len > 0 first keeps a zero or negative length out of the cast to size_t.
  return len > 0 && static_cast<std::size_t>(len) == text.size() ? ch : 0;
}

std::string ReadAll(std::FILE* f, bool& failed) {
  std::string data;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // fread returns 0 at the end of the input and on an error alike, and ferror tells the two apart.
  // What was read before an error is still returned, so the caller must look at failed before
  // using it.
  failed = std::ferror(f) != 0;
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  text::Options opt;
  bool encode = false, decode = false;
  std::string charset, replace;
  bool have_replace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool missing = false;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--encode") {
      encode = true;
    } else if (arg == "--decode") {
      decode = true;
    } else if (arg == "--crlf") {
      opt.crlf = true;
    } else if (TakeValue(argc, argv, i, "--charset", charset, missing)) {
      if (missing) return Usage("--charset needs a charset name");
    } else if (TakeValue(argc, argv, i, "--replace", replace, missing)) {
      if (missing) return Usage("--replace needs a character");
      // Kept apart from the text itself, so that an empty argument to --replace is put to the
      // character check below instead of passing for an option not given.
      have_replace = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else {
      return Usage("no file arguments: the text comes on standard input");
    }
  }
  // Equal means that neither or both were given.
  if (encode == decode) return Usage("say either --encode or --decode");
  opt.direction = encode ? text::Direction::Encode : text::Direction::Decode;
  if (have_replace) {
    const char32_t ch = SingleCharacter(replace);
    if (!text::UsableReplacement(ch))
      return Usage("--replace needs one printable character of the code page, not '" + replace +
                   "'");
    opt.replace = true;
    opt.replacement = ch;
  }
  // No name, or a name for UTF-8, leaves opt.charset at its default.
  if (!charset.empty() && !text::IsUtf8Name(charset)) {
    if (!text::CharsetKnown(charset)) return Usage("unknown charset '" + charset + "'");
    opt.charset = charset;
  }

  bool read_failed = false;
  const std::string input = ReadAll(stdin, read_failed);
  if (read_failed) {
    std::fprintf(stderr, "kovane-conv: cannot read standard input\n");
    return kExitConversion;
  }
  // The whole text is converted in memory before the first byte is written, so a failure halfway
  // leaves standard output empty.
  const text::Outcome out = text::Convert(input, opt);
  if (!out.ok) {
    std::fprintf(stderr, "kovane-conv: %s\n", out.error.c_str());
    return kExitConversion;
  }
  // The flush belongs to the check: stdout is buffered, and a full disk may show only when the
  // buffer is written out.
  if (std::fwrite(out.output.data(), 1, out.output.size(), stdout) != out.output.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kovane-conv: cannot write standard output\n");
    return kExitConversion;
  }
  // Goes to standard error so that standard output holds nothing but the text. Replacements do not
  // change the exit status.
  if (out.replaced > 0)
    std::fprintf(stderr, "kovane-conv: %zu character%s replaced with '%s'\n", out.replaced,
                 out.replaced == 1 ? "" : "s", replace.c_str());
  return 0;
}
