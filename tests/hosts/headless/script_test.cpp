// The script parser: what each command becomes, and every kind of bad line refused with its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/script.h"

namespace {

using hosts::headless::ParseScript;
using hosts::headless::Script;
using hosts::headless::ScriptError;
using Kind = hosts::headless::ScriptEvent::Kind;

// One script covers the commands together, because each event's time depends on the waits before
// it. Comments and blank lines yield no event but still count towards line numbers.
TEST(Script, CommandsBecomeEventsAtTheScriptTime) {
  Script script;
  ScriptError error;
  ASSERT_TRUE(
      ParseScript("# title screen\n"
                  "key Enter\n"
                  "\n"
                  "   \t\n"
                  "wait 1.5\n"
                  "type aĐ ư\r\n"
                  "ctrl down\n"
                  "wait .0005\n"
                  "key F10\n"
                  "ctrl up\n"
                  "shot out/a b.png  \n"
                  "text screen.txt\n",
                  "s", &script, &error))
      << error.Message();
  struct Want {
    Kind kind;
    int64_t at;
    uint16_t key;
    const char* path;
    int line;
  };
  // The type line gives four keys, the inner space among them, and its carriage return gives none.
  // Waits add up in milliseconds: 1.5 s makes 1500, and .0005 s is half a millisecond, which
  // rounds up to 1501. The shot path keeps its inner space and loses the trailing ones.
  const Want want[] = {
      {Kind::Key, 0, 0x1C0D, "", 2},
      {Kind::Key, 1500, 0x1E61, "", 6},
      {Kind::Key, 1500, 0x005E, "", 6},
      {Kind::Key, 1500, 0x3920, "", 6},
      {Kind::Key, 1500, 0x00B7, "", 6},
      {Kind::CtrlDown, 1500, 0, "", 7},
      {Kind::Key, 1501, 0x4400, "", 9},
      {Kind::CtrlUp, 1501, 0, "", 10},
      {Kind::Shot, 1501, 0, "out/a b.png", 11},
      {Kind::Text, 1501, 0, "screen.txt", 12},
  };
  // A wrong count stops the test here, before the loop could index past the last event.
  ASSERT_EQ(script.events.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto& e = script.events[i];
    EXPECT_EQ(e.kind, want[i].kind) << i;
    EXPECT_EQ(e.at_ms, want[i].at) << i;
    EXPECT_EQ(e.key, want[i].key) << i;
    EXPECT_EQ(e.path, want[i].path) << i;
    EXPECT_EQ(e.line, want[i].line) << i;
  }
}

// Names match in any case, but a single character keeps its own: T gives 54 in the low byte, not
// the 74 of t. Function and arrow keys have a low byte of 0, while the Vietnamese letter has a
// scan code of 0.
TEST(Script, KeysTakeNamesInAnyCaseAndSingleCharactersWithTheirScanCodes) {
  const struct {
    const char* line;
    uint16_t code;
  } cases[] = {
      {"key esc", 0x011B},   {"key Backspace", 0x0E08}, {"key Tab", 0x0F09}, {"key Space", 0x3920},
      {"key F1", 0x3B00},    {"key Home", 0x4700},      {"key End", 0x4F00}, {"key PgUp", 0x4900},
      {"key PgDn", 0x5100},  {"key Ins", 0x5200},       {"key Del", 0x5300}, {"key Left", 0x4B00},
      {"key Right", 0x4D00}, {"key Down", 0x5000},      {"key T", 0x1454},   {"key 7", 0x0837},
      {"key ?", 0x353F},     {"key #", 0x0423},         {"key ơ", 0x00AC},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    // These texts have no closing newline, so a last line without one must parse as well.
    ASSERT_TRUE(ParseScript(c.line, "s", &script, &error)) << c.line << ": " << error.Message();
    ASSERT_EQ(script.events.size(), 1u) << c.line;
    EXPECT_EQ(script.events[0].key, c.code) << c.line;
  }
}

// Good, blank and comment lines before the bad one are counted, so the comma in the third line is
// reported at 3. Waits take plain decimals only: a sign, an exponent or a lone point is refused.
// For type, a cut-off UTF-8 sequence, a letter outside the character set and a separate combining
// accent each get a reason of their own.
TEST(Script, BadLinesAreRefusedWithFileLineAndReason) {
  const struct {
    const char* text;
    int line;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"key Enter\nnot-a-command\n", 2, "unknown command 'not-a-command'"},
      {"\n\nwait 1,5\n", 3, "bad number '1,5'"},
      {"wait -1\n", 1, "bad number"},
      {"wait 1e3\n", 1, "bad number"},
      {"wait .\n", 1, "bad number"},
      {"wait 99999999999\n", 1, "bad number"},
      {"key Enterr\n", 1, "unknown key name 'Enterr'"},
      {"key F11\n", 1, "unknown key name"},
      {"# fine\nkey\n", 2, "missing argument to 'key'"},
      {"shot   \n", 1, "missing argument to 'shot'"},
      {"text\n", 1, "missing argument to 'text'"},
      {"type\n", 1, "missing argument to 'type'"},
      {"wait\n", 1, "missing argument to 'wait'"},
      {"ctrl\n", 1, "missing argument to 'ctrl'"},
      {"ctrl sideways\n", 1, "ctrl takes down or up"},
      {"type ok\ntype caf\xC3\n", 2, "not UTF-8"},
      {"type Привет\n", 1, "U+041F cannot be typed"},
      {"type e\xCC\x81\n", 1, "combining mark U+0301"},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, "dir/run.script", &script, &error)) << c.text;
    EXPECT_EQ(error.file, "dir/run.script");
    EXPECT_EQ(error.line, c.line) << c.text;
    // Only a part of the reason is compared, so its wording may grow around that part.
    EXPECT_NE(error.reason.find(c.reason), std::string::npos)
        << c.text << " gave: " << error.reason;
    // rfind with position 0 matches only at the start, so the message must open with file and
    // line, as in "dir/run.script:2: ".
    EXPECT_EQ(error.Message().rfind("dir/run.script:" + std::to_string(c.line) + ": ", 0), 0u);
  }
}

TEST(Script, AnUnreadableFileIsRefusedByName) {
  Script script;
  ScriptError error;
  EXPECT_FALSE(hosts::headless::LoadScript("/nonexistent/kovane.script", &script, &error));
  // No line was reached, so the message goes from the file name straight to the reason, with no
  // line number between.
  EXPECT_EQ(error.Message().rfind("/nonexistent/kovane.script: ", 0), 0u) << error.Message();
}

}  // namespace
