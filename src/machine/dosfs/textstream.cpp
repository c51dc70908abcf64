// Programme files in the system's text form: carriage returns dropped, a byte 26 ends the file.
#include "machine/dosfs/textstream.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "machine/dosfs/files.h"
#include "machine/dosfs/news_file.h"

namespace machine {

struct TextStream {
  FILE* file = nullptr;
  bool eof = false;   // a read has met the end of the file or a byte 26
  std::string name;   // as opened, so that a rewind can follow the name to a replaced file
  FileOrigin origin;  // the file on disk (a programme in UTF-8 is read from a converted copy)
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

// Whether name, as OpenFile resolves it, now leads to a regular file other than the open one.
bool NameLeadsElsewhere(const std::string& name, const FileOrigin& open) {
  struct stat named;
  if (::stat(ReadingPath(name.c_str()).c_str(), &named) != 0) return false;
  if (!S_ISREG(named.st_mode)) return false;
  return named.st_dev != open.device || named.st_ino != open.inode;
}

// sed -i, rsync and most editors replace a file by renaming a new one over it; the open stream
// would keep the old one for ever. When the name now leads to another file, that one is taken.
// When it leads nowhere (the file is gone, or is between an unlink and a rename), the open one
// stays. Only a name that moved costs an open, so a looping programme holds one descriptor.
void FollowName(TextStream* stream) {
  // A converted copy cannot see the file rewritten in place: it is read again at each rewind.
  if (!stream->origin.converted && !NameLeadsElsewhere(stream->name, stream->origin)) return;
  FileOrigin origin;
  FILE* now = OpenNewsFile(stream->name.c_str(), &origin);
  if (!now) return;
  stream->origin = origin;
  std::fclose(stream->file);
  stream->file = now;
}

}  // namespace

TextStream* OpenText(const char* name) {
  FileOrigin origin;
  FILE* file = OpenNewsFile(name, &origin);
  if (!file) return nullptr;
  return new TextStream{file, false, name, origin};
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

const char* TextName(const TextStream* stream) { return stream ? stream->name.c_str() : ""; }

bool TextAtStart(const TextStream* stream) {
  return stream && !stream->eof && std::ftell(stream->file) == 0;
}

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

}  // namespace machine
