// The groups file's grammar and its re-reading.
#include "remote/fleet_console/groups_file.h"

#include <algorithm>
#include <fstream>

#include "remote/fleet/fleet_config.h"

namespace remote::fleet_console {
namespace {

// Read asks for one byte more than this, so a file of exactly 1048576 bytes passes and one of
// 1048577 is refused.
constexpr size_t kMostBytes = 1 << 20;

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

constexpr const char* kIdRule = "an id holds 1 to 64 letters, digits, '-' or '_'";

// A board's id or a group's name: what the broker's topics take for a board ("all" apart).
bool ValidId(std::string_view id) {
  // The reason is dropped, since the callers word the refusal themselves.
  std::string ignored;
  return id == kAllGroup || fleet::ValidBoardId(std::string(id), &ignored);
}

// A board id, or an id's start (possibly empty) followed by '*'.
bool ValidPattern(std::string_view pattern, std::string* why) {
  std::string_view id = pattern;
  if (id.ends_with('*')) {
    id.remove_suffix(1);
    if (id.empty()) return true;  // "*": every board
  }
  // One trailing star is gone by now, so "ab**" arrives here as "ab*" and gets this reason rather
  // than the general rule on ids.
  if (id.find('*') != std::string_view::npos) {
    *why = "'*' may stand only at the end of an id";
    return false;
  }
  if (ValidId(id)) return true;
  *why = kIdRule;
  return false;
}

}  // namespace

bool PatternMatches(std::string_view pattern, std::string_view board_id) {
  // "lab-*" compares the four characters "lab-", so "lab-7" fits and "lab" does not; a bare "*"
  // leaves an empty start, which every id has.
  if (pattern.ends_with('*')) return board_id.starts_with(pattern.substr(0, pattern.size() - 1));
  return pattern == board_id;
}

bool GroupHolds(const Group& group, std::string_view board_id) {
  return std::ranges::any_of(group.patterns,
                             [&](const std::string& p) { return PatternMatches(p, board_id); });
}

std::optional<std::vector<Group>> ParseGroups(std::string_view text, const std::string& file,
                                              std::string* error) {
  std::vector<Group> groups;
  int number = 0;
  while (!text.empty()) {
    // A last line without a newline makes find give npos; the two min calls turn that into the
    // text's length, as remove_prefix past the end is undefined.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto refuse = [&](const std::string& why) {
      *error = file + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return refuse("expected NAME: ID ID ...");
    Group group{std::string(Trim(line.substr(0, colon))), {}};
    std::string why;
    if (!ValidId(group.name))
      return refuse("bad group name '" + group.name +
                    "': a name holds 1 to 64 letters, digits, "
                    "'-' or '_'");
    // ValidId lets "all" through, which is why it needs a refusal of its own here.
    if (group.name == kAllGroup) return refuse("the group 'all' is every board; it is not defined");
    if (std::ranges::any_of(groups, [&](const Group& g) { return g.name == group.name; }))
      return refuse("the group '" + group.name + "' is given twice");
    std::string_view ids = line.substr(colon + 1);
    // Trimming in every round drops the blanks before the next id: " a1  b*" yields "a1", then
    // "b*". Nothing after the colon gives a group without patterns, which holds no board.
    while (!(ids = Trim(ids)).empty()) {
      const size_t gap = std::min(ids.find_first_of(" \t"), ids.size());
      const std::string pattern(ids.substr(0, gap));
      ids.remove_prefix(gap);
      if (!ValidPattern(pattern, &why)) return refuse("bad board id '" + pattern + "': " + why);
      group.patterns.push_back(pattern);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

GroupsFile::Stamp GroupsFile::StampNow() const {
  struct stat st {};
  // A file that cannot be found gives the default stamp, so its going away counts as one change
  // and not as a new one at each Refresh.
  if (path_.empty() || stat(path_.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_nsec, st.st_mtim.tv_sec};
}

bool GroupsFile::Read(std::vector<Group>* groups, std::string* error) const {
  // An operator's file, which may well be a link (to a shared copy): read as named.
  std::ifstream in(path_, std::ios::binary);
  std::string text(kMostBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the fail and end-of-file bits together, which is the
  // normal case; failure without end of file means it could not be opened or read.
  if (!in && !in.eof()) {
    *error = path_ + ": cannot read";
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMostBytes) {
    *error = path_ + ": larger than 1 MB";
    return false;
  }
  std::optional<std::vector<Group>> parsed = ParseGroups(text, path_, error);
  if (!parsed) return false;
  *groups = std::move(*parsed);
  return true;
}

bool GroupsFile::Load(std::string* error) {
  if (path_.empty()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  // The stamp is taken before the read: a change made in between leaves an outdated stamp, and the
  // next Refresh reads again. The other order could miss that change.
  stamp_ = StampNow();
  return Read(&groups_, error);
}

std::string GroupsFile::Refresh() {
  if (path_.empty()) return {};
  const Stamp now = StampNow();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (now == stamp_) return {};
  }
  // The file is read and parsed without the mutex, so lookups go on with the old groups meanwhile.
  std::vector<Group> fresh;
  std::string error;
  const bool ok = Read(&fresh, &error);
  std::lock_guard<std::mutex> lock(mutex_);
  // The stamp is kept for a refused file too, so a bad text is parsed once for each change, not at
  // each call.
  stamp_ = now;
  if (ok) {
    groups_ = std::move(fresh);
    // With the fault forgotten, the same mistake made again after a good file is reported again.
    fault_.clear();
    return {};
  }
  if (error == fault_) return {};
  fault_ = error;
  return error + " (the groups read before stay in force)";
}

std::vector<Group> GroupsFile::Groups() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return groups_;
}

std::vector<std::string> GroupsFile::GroupsOf(std::string_view board_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const Group& g : groups_)
    if (GroupHolds(g, board_id)) names.push_back(g.name);
  return names;
}

std::optional<Group> GroupsFile::Find(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Group& g : groups_)
    if (g.name == name) return g;
  return std::nullopt;
}

}  // namespace remote::fleet_console
