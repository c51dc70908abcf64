// Programme files in the system's text form: carriage returns dropped, a byte 26 ends the file.
#include "platform/textstream.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace platform {

struct TextStream {
  FILE* file = nullptr;
  bool eof = false;  // a read has met the end of the file or a byte 26
  std::string name;  // as opened, so that a rewind can follow the name to a replaced file
};

namespace {

constexpr int kEndOfText = 26;

// The next byte of the text form, or EOF. Once the end (or a byte 26) has been met, every
// further read meets it again until the stream is rewound: nothing behind a byte 26 is read.
int NextByte(TextStream* stream) {
  if (stream->eof) return EOF;
  for (;;) {
    const int c = std::getc(stream->file);
    if (c == '\r') continue;
    if (c == EOF || c == kEndOfText) {
      stream->eof = true;
      return EOF;
    }
    return c;
  }
}

bool SameFile(FILE* a, FILE* b) {
  struct stat sa, sb;
  return ::fstat(fileno(a), &sa) == 0 && ::fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// sed -i, rsync and most editors replace a file by renaming a new one over it; the open stream
// would keep the old one for ever. When the name now leads to another file, that one is taken.
// When it leads nowhere (the file is gone, or is between an unlink and a rename), the open one
// stays.
void FollowName(TextStream* stream) {
  FILE* now = OpenFile(stream->name.c_str(), "rb", /*regular_only=*/true);
  if (!now) return;
  if (SameFile(now, stream->file)) {
    std::fclose(now);
    return;
  }
  std::fclose(stream->file);
  stream->file = now;
}

}  // namespace

TextStream* OpenText(const char* name) {
  FILE* file = OpenFile(name, "rb", /*regular_only=*/true);
  if (!file) return nullptr;
  return new TextStream{file, false, name};
}

char* TextGets(char* buffer, int n, TextStream* stream) {
  if (!stream || !buffer || n <= 0) return nullptr;
  int length = 0;
  while (length < n - 1) {
    const int c = NextByte(stream);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (length == 0 && n > 1) return nullptr;
  buffer[length] = '\0';
  return buffer;
}

bool TextEof(const TextStream* stream) { return stream && stream->eof; }

void TextRewind(TextStream* stream) {
  if (!stream) return;
  FollowName(stream);
  std::rewind(stream->file);
  stream->eof = false;
}

void CloseText(TextStream* stream) {
  if (!stream) return;
  std::fclose(stream->file);
  delete stream;
}

}  // namespace platform
