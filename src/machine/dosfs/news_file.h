// News and programme files as the system reads them: in the code page. A file written in UTF-8
// (see text::IsUtf8News) is converted when it is opened and handed back as a stream over the
// converted bytes, so that reads, positions and the end-of-file indicator all count in the
// code-page text the layout sees.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace machine {

// Which file on disk an opened stream came from (a converted stream has no descriptor of its
// own to ask).
struct FileOrigin {
  dev_t device = 0;
  ino_t inode = 0;
  bool converted = false;  // the stream holds a converted copy: edits in place are not seen
};

// Opens name for reading in binary (with the DOS-name fallback of files.h; regular files
// only). A name in the code page that does not open is tried in its UTF-8 form, so that a
// programme entry with Vietnamese letters finds the file an editor of today saved. A character
// the code page cannot hold becomes '?' and is reported on standard error, once for each
// version of the file. nullptr when nothing opens. *origin, if given, is filled on success.
FILE* OpenNewsFile(const char* name, FileOrigin* origin = nullptr);

// The UTF-8 form of a code-page name (the name an editor of today saves the file by); bytes
// that are no character of the code page stay as they are.
std::string Utf8Spelling(const char* name);

}  // namespace machine
