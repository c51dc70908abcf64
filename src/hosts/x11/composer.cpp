#include "hosts/x11/composer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace hosts::x11 {
namespace {

// The keysyms between the angle brackets before the colon, or false for a line that is no
// plain sequence (a comment, an include, modifiers, a name Xlib does not know).
bool KeysOf(std::string_view line, size_t colon, std::vector<KeySym>* keys) {
  keys->clear();
  size_t at = line.find_first_not_of(" \t");
  while (at < colon) {
    if (line[at] != '<') return false;
    const size_t close = line.find('>', at);
    if (close == std::string_view::npos || close > colon) return false;
    const KeySym sym = XStringToKeysym(std::string(line.substr(at + 1, close - at - 1)).c_str());
    if (sym == NoSymbol) return false;
    keys->push_back(sym);
    at = line.find_first_not_of(" \t", close + 1);
  }
  return !keys->empty();
}

// The first "..." after the colon, with \" and \\ undone.
bool TextOf(std::string_view line, size_t colon, std::string* text) {
  size_t at = line.find_first_not_of(" \t", colon + 1);
  if (at == std::string_view::npos || line[at] != '"') return false;
  text->clear();
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') return !text->empty();
    if (c == '\\') {
      if (++at == line.size()) return false;
      c = line[at];
      if (c != '\\' && c != '"') return false;
    }
    text->push_back(c);
  }
  return false;
}

}  // namespace

// The file is mapped rather than read into the heap, where its pages would stay resident
// after the parse.
bool Composer::LoadFile(const std::string& path) {
  nodes_.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  void* map = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  const bool loaded = Load({static_cast<const char*>(map), static_cast<size_t>(st.st_size)});
  ::munmap(map, static_cast<size_t>(st.st_size));
  return loaded;
}

bool Composer::Load(std::string_view table) {
  // Sequences share their first keys: two nodes a line is room enough, and only the part
  // used is touched.
  nodes_.clear();
  nodes_.reserve(2 * static_cast<size_t>(std::count(table.begin(), table.end(), '\n')) + 2);
  nodes_.push_back(Node{});
  at_ = 0;
  std::string text;
  std::vector<KeySym> keys;
  while (!table.empty()) {
    const size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (KeysOf(line, colon, &keys) && TextOf(line, colon, &text)) Add(keys, text);
  }
  if (nodes_[0].first < 0) nodes_.clear();
  return loaded();
}

int Composer::Find(int level, KeySym keysym) const {
  for (int n = nodes_[static_cast<size_t>(level)].first; n >= 0;
       n = nodes_[static_cast<size_t>(n)].next)
    if (nodes_[static_cast<size_t>(n)].keysym == keysym) return n;
  return -1;
}

void Composer::Add(const std::vector<KeySym>& keys, const std::string& text) {
  int level = 0;
  for (const KeySym key : keys) {
    int n = Find(level, key);
    if (n < 0) {
      n = static_cast<int>(nodes_.size());
      Node node;
      node.keysym = key;
      node.next = nodes_[static_cast<size_t>(level)].first;
      nodes_.push_back(node);
      nodes_[static_cast<size_t>(level)].first = n;
    }
    level = n;
  }
  nodes_[static_cast<size_t>(level)].text = text;
}

Composer::Step Composer::Press(KeySym keysym, std::string* text) {
  if (!loaded()) return Step::kNotMine;
  const int n = Find(at_, keysym);
  if (n < 0) {
    // A modifier held for the next key of the sequence (Shift for a capital) is the keyboard's
    // as ever, and the sequence goes on.
    if (at_ == 0 || IsModifierKey(keysym)) return Step::kNotMine;
    at_ = 0;
    return Step::kSwallowed;
  }
  const Node& node = nodes_[static_cast<size_t>(n)];
  if (node.first >= 0) {
    at_ = n;
    return Step::kSwallowed;
  }
  at_ = 0;
  *text = node.text;
  return Step::kText;
}

}  // namespace hosts::x11
