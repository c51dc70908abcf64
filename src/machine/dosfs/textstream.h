// Programme files in the system's text form: carriage returns are dropped wherever they
// stand and a byte 26 ends the file. A small stream of our own with the fgets and end-of-file
// behaviour the run loop and the browse rely on.
#pragma once
#include <cstddef>

namespace machine {

struct TextStream;

// Opens name for reading (with the DOS-name fallback of files.h); nullptr when it cannot be
// opened or is not a regular file.
TextStream* OpenText(const char* name);
// As fgets: reads at most n - 1 bytes, stopping after a line feed; zero-terminates. Returns
// nullptr (and sets the end-of-file indicator) when nothing could be read.
char* TextGets(char* buffer, int n, TextStream* stream);
// The end-of-file indicator: set once a read has met the end (or a byte 26).
bool TextEof(const TextStream* stream);
// The name the stream was opened by (and follows at a rewind).
const char* TextName(const TextStream* stream);
// True when nothing has been read since the stream was opened or rewound.
bool TextAtStart(const TextStream* stream);
// Back to the first byte of the file the name now leads to (a file replaced by rename since it
// was opened is opened anew); clears the end-of-file indicator.
void TextRewind(TextStream* stream);
void CloseText(TextStream* stream);

}  // namespace machine
