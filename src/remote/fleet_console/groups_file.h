// The fleet console's groups file: one group a line, "NAME: ID ID ...", where an id may end in
// '*' (every board whose id starts with what stands before it) and '#' starts a comment. The
// group "all" (every board seen) is implicit and may not be defined. The file is read at the
// start (a bad line refuses the start, with FILE:LINE: reason) and again whenever it changes
// (a bad file then leaves the groups read before in force).
#pragma once
#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote::fleet_console {

inline constexpr std::string_view kAllGroup = "all";

struct Group {
  std::string name;
  std::vector<std::string> patterns;  // board ids, or a prefix followed by '*'
};

// Whether a board id fits a pattern of a group.
bool PatternMatches(std::string_view pattern, std::string_view board_id);
bool GroupHolds(const Group& group, std::string_view board_id);

// The groups of a file's text; nothing with *error "FILE:LINE: reason" for the first bad line
// (a line without ':', a bad or reserved group name, a group given twice, a bad id or pattern).
std::optional<std::vector<Group>> ParseGroups(std::string_view text, const std::string& file,
                                              std::string* error);

// The groups file as it now stands. Safe to use from any thread.
class GroupsFile {
 public:
  // path empty: no groups file (only "all").
  explicit GroupsFile(std::string path) : path_(std::move(path)) {}

  // The first read; false with FILE:LINE: reason.
  bool Load(std::string* error);
  // Reads the file again when it changed since the last read. Returns a line for the log when
  // the new text was refused (said once for each new fault), else empty.
  std::string Refresh();
  std::vector<Group> Groups() const;
  // The names of the groups that hold a board, in the file's order ("all" not among them).
  std::vector<std::string> GroupsOf(std::string_view board_id) const;
  std::optional<Group> Find(std::string_view name) const;

 private:
  struct Stamp {
    bool seen = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long mtime_ns = 0;
    time_t mtime_s = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp StampNow() const;
  bool Read(std::vector<Group>* groups, std::string* error) const;

  std::string path_;
  mutable std::mutex mutex_;
  std::vector<Group> groups_;
  Stamp stamp_;
  std::string fault_;  // the last refusal, said once
};

}  // namespace remote::fleet_console
