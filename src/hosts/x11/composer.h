// Dead keys and Compose-key sequences put together from a Compose table, as Xlib's local input
// method does it, for the window that opens no input method (see keyboard.h). The table is
// parsed once; then each key pressed is either taken into a sequence, ends one with its text,
// or is none of the composer's business.
#pragma once
#include <X11/X.h>

#include <string>
#include <string_view>
#include <vector>

namespace hosts::x11 {

class Composer {
 public:
  // Reads the sequences of a table in X's Compose syntax, each line
  // `<keysym> <keysym> ... : "text" [keysym] [# comment]`. A line that names an unknown keysym
  // or carries modifiers or escapes other than \" and \\ is left out (the board's table has
  // none). A sequence given twice keeps its last text; one that begins a longer one is only
  // its beginning. False when there is no sequence at all. The file is read with the C
  // library's calls alone: the C++ streams would bring the window hundreds of kilobytes of
  // their own.
  bool Load(std::string_view table);
  bool LoadFile(const std::string& path);
  bool loaded() const { return !nodes_.empty(); }

  enum class Step {
    kNotMine,    // no sequence is under way and none begins with this key: the key types itself
    kSwallowed,  // the key went into a sequence, or ended one that makes nothing
    kText,       // the key ended a sequence: its text is in *text
  };
  // A key pressed, by the keysym the core lookup gives it (Shift and the locks applied).
  // Inside a sequence a key that continues none is swallowed and the sequence dropped;
  // a modifier pressed inside one is not the composer's, and the sequence goes on.
  Step Press(KeySym keysym, std::string* text);

  bool composing() const { return at_ != 0; }
  void Reset() { at_ = 0; }

 private:
  struct Node {
    KeySym keysym = NoSymbol;
    int next = -1;   // the next node of the same level
    int first = -1;  // the first node of the level after this key, -1 for a sequence's end
    std::string text;
  };
  // Node 0 stands for the start; at_ is the node whose level the next key is looked up in.
  void Add(const std::vector<KeySym>& keys, const std::string& text);
  int Find(int level, KeySym keysym) const;

  std::vector<Node> nodes_;
  int at_ = 0;
};

}  // namespace hosts::x11
