// Proof of play: one JSON line per revealed page, appended to the journal file, which is rotated
// at a size limit (FILE.1 is the newest old file, up to FILE.keep). The run loop writes; the web
// console reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace remote::web {

// The most old files a journal keeps (JournalWriter's keep may be less): the console reads them
// all and keeps their names from being served as news.
inline constexpr int kJournalKeep = 9;

// The n-th old file of the journal at path: FILE.n.
inline std::string RotatedJournal(const std::string& path, int n) {
  return path + "." + std::to_string(n);
}

// A news file whose text stands on a page, and which page of that file it is.
struct JournalPart {
  std::string news;  // the news file's name (code page)
  int page = 0;      // from 1
};

struct JournalEntry {
  std::string time;       // "YYYY-MM-DD HH:MM:SS" on the board's clock, when the page came up
  std::string programme;  // the programme file's name (code page)
  std::string news;       // the news file of the page's first line (code page)
  int page = 0;           // the page of that news file, from 1
  std::string text;       // the page's text as shown (code page); the journal keeps its first words
  int64_t clock_ms = -1;  // the board's clock (milliseconds since it started); -1: not written
  int64_t shown_ms = -1;  // how long the page stood; -1: not written
  std::vector<JournalPart> also;  // every other news file with text on the page, in order
  std::string alert;              // the alert file, when the page is the alert's
};

// What a failed append reports.
struct JournalFault {
  std::string message;  // "FILE: reason", the error of the call that failed
  bool first = false;   // the first fault since the journal was last written whole
};

// The fields of the entry's journal line into the object *line, as the journal writes them
// (its own "lost" aside): the fleet's record of a played page is the same object with fields of
// its own beside them.
void JournalFields(const JournalEntry& entry, nlohmann::json* line);

class JournalWriter {
 public:
  explicit JournalWriter(std::string path, uint64_t max_bytes = 1 << 20, int keep = 4);
  // Appends one line, whole or not at all (a write cut short, on a full disk, is taken back);
  // rotates first when the line would take the file past the limit. False, with the fault,
  // when the entry is lost; the board goes on regardless, and the entries lost are counted:
  // the next line written carries their number ("lost").
  bool Append(const JournalEntry& entry, JournalFault* fault = nullptr);
  // Entries lost since the journal was last written whole.
  uint64_t Lost() const { return lost_; }

 private:
  bool Rotate(std::string* error);
  bool WriteWhole(const std::string& line, std::string* error);

  std::string path_;
  uint64_t max_bytes_;
  int keep_;
  uint64_t lost_ = 0;
};

// The first `count` words of code-page text, as UTF-8, blanks and line ends folded to one space.
std::string FirstWords(std::string_view codepage_text, int count = 8);

// The journal lines with a time after since (every line when since is empty), oldest first, at
// most limit (the newest ones). Lines that are not JSON objects are skipped.
std::vector<std::string> ReadJournal(const std::string& path, int keep, std::string_view since,
                                     size_t limit);

// True for "YYYY-MM-DD HH:MM:SS" (a 'T' may stand for the blank).
bool ValidJournalTime(std::string_view time);
// True for "YYYY-MM-DD".
bool ValidJournalDay(std::string_view day);

// Which entries a reader wants: those of the days from..to (both held; empty: no bound) whose
// news file's name holds `file` in any case (empty: every file).
struct JournalFilter {
  std::string from_day, to_day;  // "YYYY-MM-DD"
  std::string file;
  bool Holds(const std::string& time, const std::string& news) const;
};

// One page of the entries a filter holds, newest first: `total` of them in all, the lines of
// those from `offset` on, at most `limit`.
struct JournalPage {
  size_t total = 0;
  std::vector<std::string> lines;
};
JournalPage ReadJournalPage(const std::string& path, int keep, const JournalFilter& filter,
                            size_t offset, size_t limit);

}  // namespace remote::web
