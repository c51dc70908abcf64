/*
 * Reads, replaces and deletes single files, and converts text between UTF-8 and the board's code
 * page. A text write goes through ToCodePage, WriteFileAtomic and ReplaceFile in turn, so text
 * that fails to encode never reaches the disk. The functions share no state and report failure
 * through their results.
 */
#include "formats/board_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/replace_file.h"
#include "text/news_utf8.h"

namespace formats {

FileResult ReadFile(const std::string& path, size_t cap, std::string* out) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; O_NOFOLLOW makes a link
  // as the last path component fail with ELOOP.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return (errno == ENOENT || errno == ELOOP) ? FileResult::Missing : FileResult::Failed;
  struct stat st {};
  FileResult result = FileResult::Ok;
  // Checks the open descriptor, not the path, so the file examined is the one read even if the
  // name is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = FileResult::Missing;
  } else if (static_cast<uint64_t>(st.st_size) > cap) {
    result = FileResult::TooLarge;
  } else {
    out->clear();
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = FileResult::Failed;
      if (n <= 0) break;
      out->append(buffer, static_cast<size_t>(n));
      // The file may grow after fstat, so the cap is checked again; *out then keeps the bytes read
      // so far.
      if (out->size() > cap) {
        result = FileResult::TooLarge;
        break;
      }
    }
  }
  close(fd);
  return result;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                     std::string* error, bool force_mode, int* error_number) {
  struct stat old {};
  // lstat keeps a link from lending its target's mode; the mask drops the type bits, so 0100640
  // gives 0640.
  if (!force_mode && lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    mode = old.st_mode & 07777;
  return ReplaceFile(path, data, mode, error, error_number);
}

WriteFailure WriteFailureOf(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT: return {"disk_full", "the disk is full"};
    case EROFS: return {"read_only", "the disk is read-only"};
    case EACCES:
    case EPERM: return {"no_permission", "no permission to write there"};
    default: return {"cannot_write", std::strerror(error_number)};
  }
}

FileResult RemoveFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileResult::Missing;
  if (unlink(path.c_str()) != 0) return FileResult::Failed;
  SyncFolderOf(path);
  return FileResult::Ok;
}

text::Outcome ToCodePage(const std::string& utf8, bool crlf) {
  text::Options options;
  options.direction = text::Direction::Encode;
  options.crlf = crlf;
  options.nul_page_end = true;
  return text::Convert(utf8, options);
}

text::Outcome FromCodePage(std::string_view codepage) {
  text::Options options;
  options.direction = text::Direction::Decode;
  options.replace = true;
  options.nul_page_end = true;
  return text::Convert(codepage, options);
}

text::Outcome BoardTextAsUtf8(std::string_view file_bytes) {
  const text::CodePageNews board = text::NewsToCodePage(file_bytes);
  text::Outcome shown = FromCodePage(board.bytes);
  // Either step can replace characters: 2 in the first and 1 in the second give 3.
  shown.replaced += board.replaced;
  return shown;
}

TextWrite WriteCodePageText(const std::string& path, const std::string& utf8, bool crlf) {
  const text::Outcome encoded = ToCodePage(utf8, crlf);
  TextWrite done;
  if (!encoded.ok) {
    done.result = TextWriteResult::Unconvertible;
    done.error = encoded.error;
    return done;
  }
  // On failure, result still holds its initial Failed.
  if (!WriteFileAtomic(path, encoded.output, 0644, &done.error, false, &done.error_number))
    return done;
  done.result = TextWriteResult::Ok;
  done.size = encoded.output.size();
  return done;
}

}  // namespace formats
