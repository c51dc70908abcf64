// Proof of play: one JSON line per revealed page, appended to the journal file, which is rotated
// at a size limit (FILE.1 is the newest old file, up to FILE.keep). The run loop writes; the web
// console reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace remote::web {

// The most old files a journal keeps (JournalWriter's keep may be less): the console reads them
// all and keeps their names from being served as news.
inline constexpr int kJournalKeep = 9;

// The n-th old file of the journal at path: FILE.n.
inline std::string RotatedJournal(const std::string& path, int n) {
  return path + "." + std::to_string(n);
}

struct JournalEntry {
  std::string time;       // "YYYY-MM-DD HH:MM:SS" on the board's clock
  std::string programme;  // the programme file's name (code page)
  std::string news;       // the news file's name (code page)
  int page = 0;           // the page of the news file, from 1
  std::string text;       // the page's text (code page); the journal keeps its first words
  int64_t clock_ms = -1;  // the board's clock (milliseconds since it started); -1: not written
};

class JournalWriter {
 public:
  explicit JournalWriter(std::string path, uint64_t max_bytes = 1 << 20, int keep = 4);
  // Appends one line; rotates first when the line would take the file past the limit. False
  // (with the reason) when the file cannot be written; the board goes on regardless.
  bool Append(const JournalEntry& entry, std::string* error = nullptr);

 private:
  bool Rotate(std::string* error);

  std::string path_;
  uint64_t max_bytes_;
  int keep_;
};

// The first `count` words of code-page text, as UTF-8, blanks and line ends folded to one space.
std::string FirstWords(std::string_view codepage_text, int count = 8);

// The journal lines with a time after since (every line when since is empty), oldest first, at
// most limit (the newest ones). Lines that are not JSON objects are skipped.
std::vector<std::string> ReadJournal(const std::string& path, int keep, std::string_view since,
                                     size_t limit);

// True for "YYYY-MM-DD HH:MM:SS" (a 'T' may stand for the blank).
bool ValidJournalTime(std::string_view time);

}  // namespace remote::web
