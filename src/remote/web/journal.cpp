#include "remote/web/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>

#include "formats/board_files.h"
#include "text/convert.h"

namespace remote::web {
namespace {

// A journal file larger than this is not read by the console (a rotated file never is).
constexpr size_t kMaxReadBytes = 64u << 20;

std::string Utf8OfCodePage(std::string_view text) {
  const text::Outcome out = formats::FromCodePage(text);
  return out.ok ? out.output : std::string();
}

// Brings both spellings of a time to the blank form, so that string comparison orders them. Since
// 'T' sorts after a blank, 08:00:00 written with a 'T' would otherwise count as later than
// 09:00:00 of the same day.
std::string NormalTime(std::string_view time) {
  std::string t(time);
  if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
  return t;
}

}  // namespace

// At least one old file is kept, as Rotate moves the live file to number 1 whatever keep_ says.
JournalWriter::JournalWriter(std::string path, uint64_t max_bytes, int keep)
    : path_(std::move(path)), max_bytes_(max_bytes), keep_(keep < 1 ? 1 : keep) {}

void JournalFields(const JournalEntry& entry, nlohmann::json* line) {
  nlohmann::json& l = *line;
  l["time"] = entry.time;
  l["programme"] = Utf8OfCodePage(entry.programme);
  l["news"] = Utf8OfCodePage(entry.news);
  l["page"] = entry.page;
  l["words"] = FirstWords(entry.text);
  if (entry.clock_ms >= 0) l["clock_ms"] = entry.clock_ms;
  if (entry.shown_ms >= 0) l["shown_ms"] = entry.shown_ms;
  for (const JournalPart& part : entry.also)
    l["also"].push_back({{"news", Utf8OfCodePage(part.news)}, {"page", part.page}});
  if (!entry.alert.empty()) l["alert"] = entry.alert;  // a path as given: bytes kept
}

bool JournalWriter::Append(const JournalEntry& entry, JournalFault* fault) {
  nlohmann::json line = nlohmann::json::object();
  JournalFields(entry, &line);
  if (lost_ > 0) line["lost"] = lost_;
  // A path that is no UTF-8 is written with U+FFFD rather than refused.
  const std::string text =
      line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  struct stat st {};
  const bool ok =
      (stat(path_.c_str(), &st) != 0 || st.st_size == 0 ||
       static_cast<uint64_t>(st.st_size) + text.size() <= max_bytes_ || Rotate(&error)) &&
      WriteWhole(text, &error);
  if (ok) {
    lost_ = 0;
    return true;
  }
  if (fault) *fault = {error, lost_ == 0};
  ++lost_;
  return false;
}

// One write call with O_APPEND: a reader sees whole lines, or a last line still missing. A
// write cut short (the disk filled) is taken back to where the file ended, so that the next
// entry does not start in the middle of a line; the error named is the one of the call that
// failed, never one left over from an earlier call.
bool JournalWriter::WriteWhole(const std::string& line, std::string* error) {
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = path_ + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  size_t done = 0;
  int failure = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      failure = n < 0 ? errno : EIO;  // a write of nothing, which a regular file never gives
      break;
    }
  }
  if (done < line.size() && done > 0 && ftruncate(fd, st.st_size) != 0) {
    // Not even the part could be taken back: a line end at least keeps the next entry whole.
    (void)!write(fd, "\n", 1);
  }
  if (close(fd) != 0 && failure == 0 && done == line.size()) failure = errno;
  if (failure == 0) return true;
  *error = path_ + ": " + std::strerror(failure);
  return false;
}

bool JournalWriter::Rotate(std::string* error) {
  // Highest number first, so that no file is overwritten before it has moved: with keep_ 4, 3
  // replaces 4, then 2 becomes 3 and 1 becomes 2. Results are ignored, since a number not yet in
  // use has no file to move.
  for (int n = keep_ - 1; n >= 1; --n)
    std::rename(RotatedJournal(path_, n).c_str(), RotatedJournal(path_, n + 1).c_str());
  if (std::rename(path_.c_str(), RotatedJournal(path_, 1).c_str()) != 0) {
    if (error) *error = path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string FirstWords(std::string_view codepage_text, int count) {
  std::string words;
  int taken = 0;
  size_t i = 0;
  // Bytes are compared as unsigned: code-page letters above 127 would be negative in a signed char
  // and pass for blanks.
  while (taken < count && i < codepage_text.size()) {
    while (i < codepage_text.size() && static_cast<unsigned char>(codepage_text[i]) <= ' ') ++i;
    const size_t start = i;
    while (i < codepage_text.size() && static_cast<unsigned char>(codepage_text[i]) > ' ') ++i;
    if (i == start) break;
    if (!words.empty()) words += ' ';
    words.append(codepage_text.substr(start, i - start));
    ++taken;
  }
  return Utf8OfCodePage(words);
}

bool ValidJournalTime(std::string_view time) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (time.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char c = time[i];
    // Only the shape is checked, not the calendar: a 'd' wants a digit, and the other places want
    // their own character, except that place 10 also takes a 'T'.
    if (kShape[i] == 'd' ? !(c >= '0' && c <= '9') : (c != kShape[i] && !(i == 10 && c == 'T')))
      return false;
  }
  return true;
}

bool ValidJournalDay(std::string_view day) {
  static constexpr std::string_view kShape = "dddd-dd-dd";
  if (day.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == 'd' ? !(day[i] >= '0' && day[i] <= '9') : day[i] != kShape[i]) return false;
  return true;
}

namespace {

// Calls take(line, time, entry) for each whole entry of the journal and its old files, oldest
// first; lines that are not JSON objects with a time are skipped.
template <typename Take>
void EachEntry(const std::string& path, int keep, Take take) {
  for (int n = keep; n >= 0; --n) {
    std::string text;
    if (formats::ReadFile(n == 0 ? path : RotatedJournal(path, n), kMaxReadBytes, &text) !=
        formats::FileResult::Ok)
      continue;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) break;  // a line still being written
      const std::string_view line(text.data() + start, end - start);
      start = end + 1;
      const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
      if (!entry.is_object() || !entry.contains("time") || !entry["time"].is_string()) continue;
      take(line, NormalTime(entry["time"].get<std::string>()), entry);
    }
  }
}

// The name in lower case, for a match without regard to case (names are ASCII).
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::vector<std::string> ReadJournal(const std::string& path, int keep, std::string_view since,
                                     size_t limit) {
  const std::string after = NormalTime(since);
  std::deque<std::string> lines;
  EachEntry(path, keep, [&](std::string_view line, const std::string& time, const nlohmann::json&) {
    if (!after.empty() && time <= after) return;
    lines.emplace_back(line);
    if (lines.size() > limit) lines.pop_front();
  });
  return {lines.begin(), lines.end()};
}

bool JournalFilter::Holds(const std::string& time, const std::string& news) const {
  const std::string_view day = std::string_view(time).substr(0, 10);
  if (!from_day.empty() && day < from_day) return false;
  if (!to_day.empty() && day > to_day) return false;
  return file.empty() || Lower(news).find(Lower(file)) != std::string::npos;
}

JournalPage ReadJournalPage(const std::string& path, int keep, const JournalFilter& filter,
                            size_t offset, size_t limit) {
  // Oldest first as the files hold them: the newest `offset + limit` are kept while walking,
  // so that a journal of any length costs no more memory than the page asked for.
  JournalPage page;
  std::deque<std::string> newest;
  const size_t keep_lines = limit > SIZE_MAX - offset ? SIZE_MAX : offset + limit;
  EachEntry(
      path, keep, [&](std::string_view line, const std::string& time, const nlohmann::json& entry) {
        const nlohmann::json& news = entry.contains("news") ? entry["news"] : nlohmann::json();
        if (!filter.Holds(time, news.is_string() ? news.get<std::string>() : std::string())) return;
        ++page.total;
        if (keep_lines == 0) return;
        newest.emplace_back(line);
        if (newest.size() > keep_lines) newest.pop_front();
      });
  // newest holds the last keep_lines entries, oldest first: the page counts from its end.
  const size_t held = newest.size();
  for (size_t i = offset; i < keep_lines && i < held; ++i)
    page.lines.push_back(std::move(newest[held - 1 - i]));
  return page;
}

}  // namespace remote::web
