// iconv wrapped as one whole-buffer call.
#include "text/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cctype>

namespace text {
namespace {

class Converter {
 public:
  Converter(const std::string& from, const std::string& to)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool IsUtf8Name(const std::string& name) {
  std::string folded;
  for (char c : name)
    if (c != '-' && c != '_')
      folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folded == "UTF8";
}

bool CharsetKnown(const std::string& name) {
  if (name.empty()) return false;
  return Converter(name, "UTF-8").ok() && Converter("UTF-8", name).ok();
}

Recoded Recode(std::string_view input, const std::string& from, const std::string& to) {
  Recoded r;
  Converter cv(from, to);
  if (!cv.ok()) return r;
  char* in = const_cast<char*>(input.data());  // iconv's signature; it does not write the input
  std::size_t in_left = input.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc = iconv(cv.get(), &in, &in_left, &out, &out_left);
    const int err = errno;
    r.text.append(buffer, static_cast<std::size_t>(out - buffer));
    if (rc == static_cast<std::size_t>(-1) && err != E2BIG) {
      // EILSEQ: invalid or unconvertible; EINVAL: a sequence cut short at the end.
      r.bad_offset = input.size() - in_left;
      return r;
    }
  }
  // A null input flushes what a stateful converter holds back (CP1258 keeps a base letter
  // until it has seen whether a tone mark follows).
  for (;;) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc = iconv(cv.get(), nullptr, nullptr, &out, &out_left);
    const int err = errno;
    r.text.append(buffer, static_cast<std::size_t>(out - buffer));
    if (rc != static_cast<std::size_t>(-1) || err != E2BIG) break;
  }
  r.ok = true;
  return r;
}

}  // namespace text
