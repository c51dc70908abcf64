// Opening news and programme files with UTF-8 taken into the code page.
#include "machine/dosfs/news_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>

#include "machine/dosfs/file_identity.h"
#include "machine/dosfs/files.h"
#include "text/codepage.h"
#include "text/news_utf8.h"

namespace machine {
namespace {

// A file larger than this is taken as it stands, without the look for UTF-8 (which must read
// the whole of it): a news file is a few pages of text, and a board must not pull a stray
// disk image into memory every time the programme names it.
constexpr off_t kLargestConverted = off_t{64} << 20;

FILE* OpenEitherName(const char* name) {
  if (FILE* file = OpenFile(name, "rb", /*regular_only=*/true)) return file;
  const std::string utf8 = Utf8Spelling(name);
  return utf8 == name ? nullptr : OpenFile(utf8.c_str(), "rb", /*regular_only=*/true);
}

bool ReadAll(FILE* file, std::string* bytes) {
  char chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, n);
  return !std::ferror(file);
}

// Reports once for each version of a file: a board that loops over the same faulty file
// says so once, and again only after the file was written anew. Only the last version of each
// name is kept, so a file rewritten every minute for months costs one entry.
void ReportOnce(const char* name, const struct stat& st, const text::CodePageNews& news) {
  static std::map<std::string, FileIdentity> reported;
  const std::string report = text::ReplacementReport(Utf8Spelling(name), news);
  if (report.empty()) return;
  const FileIdentity version = IdentityOf(st);
  auto [at, added] = reported.try_emplace(name, version);
  if (!added) {
    if (at->second == version) return;
    at->second = version;
  }
  std::fprintf(stderr, "kovane: %s\n", report.c_str());
}

// A stream over bytes of its own, freed when it is closed. One byte more than the text: a
// memory stream written to its full size puts a NUL over its last byte when it is flushed.
FILE* MemoryStream(const std::string& bytes) {
  FILE* file = fmemopen(nullptr, bytes.size() + 1, "w+");
  if (!file) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::fclose(file);
    return nullptr;
  }
  std::rewind(file);
  return file;
}

}  // namespace

std::string Utf8Spelling(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    const char32_t ch = text::ToUnicode(static_cast<uint8_t>(*p));
    if (ch == 0 || ch < 0x80) {
      out += *p;
      continue;
    }
    text::AppendUtf8(out, ch);
  }
  return out;
}

FILE* OpenNewsFile(const char* name, FileOrigin* origin) {
  if (!name) return nullptr;
  FILE* file = OpenEitherName(name);
  if (!file) return nullptr;
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0) st = {};
  if (origin) *origin = {st.st_dev, st.st_ino};
  std::string bytes;
  if (st.st_size > kLargestConverted || !ReadAll(file, &bytes) || !text::IsUtf8News(bytes)) {
    std::rewind(file);
    return file;
  }
  std::fclose(file);
  if (origin) origin->converted = true;
  const text::CodePageNews news = text::Utf8NewsToCodePage(bytes);
  ReportOnce(name, st, news);
  return MemoryStream(news.bytes);
}

}  // namespace machine
