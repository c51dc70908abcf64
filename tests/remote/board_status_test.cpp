// The board's status as its services publish it: the mode's words and the JSON record that the
// web's /api/status and the fleet's status topic carry, which outside tools read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "remote/board_status.h"

namespace remote {
namespace {

// Reads one table both ways, so a word changed in ModeWord but not in ModeByWord, or the reverse,
// fails here. A mode added to BoardMode needs its row added by hand, since the loop sees only what
// the table lists.
TEST(BoardStatusWords, EveryModeHasOneWordThatNamesItBack) {
  const struct {
    BoardMode mode;
    const char* word;
  } words[] = {{BoardMode::Running, "running"},
               {BoardMode::Paused, "paused"},
               {BoardMode::Menu, "menu"},
               {BoardMode::Other, "other"}};
  for (const auto& w : words) {
    EXPECT_EQ(ModeWord(w.mode), w.word);
    // The word is printed on failure because all rows share this one line.
    EXPECT_EQ(ModeByWord(w.word), w.mode) << w.word;
  }
  // The match has to be exact: a prefix ("run"), another case ("Running") or a trailing space
  // ("menu ") gives nullopt. An unknown word must not fall back to BoardMode::Other, which has its
  // own word.
  for (const char* stranger : {"", "run", "stopped", "Running", "menu ", "forged"})
    EXPECT_EQ(ModeByWord(stranger), std::nullopt) << stranger;
}

// Sets four fields and leaves the rest at BoardStatus's defaults. The expected records below show
// how those come out: countdown, news, page and schedule as null, the screen as "text", and no
// folder, problem or release key.
BoardStatus Status(BoardMode mode, const char* programme, uint32_t pages_shown,
                   BoardSettings settings) {
  BoardStatus s;
  s.mode = mode;
  s.programme = programme;
  s.pages_shown = pages_shown;
  s.settings = settings;
  return s;
}

// Adds what a run has to a status taken by value, so calls nest inside Status and With. The page
// is optional because a run exists before its first page is up, while the countdown is given in
// each call; a countdown of 0 is written as 0, not as null.
BoardStatus InRun(BoardStatus s, const char* news, std::optional<int> page, int countdown) {
  s.news = news;
  s.page = page;
  s.countdown = countdown;
  s.screen = ScreenMode::Graphics;
  return s;
}

// Only the schedule is tested for null: nullptr leaves the field untouched and "" sets it to an
// empty rule, and both come out as null in the record. For folder and problem pass "" to have the
// key left out.
BoardStatus With(BoardStatus s, const char* schedule, const char* folder, const char* problem) {
  if (schedule) s.schedule = schedule;
  s.folder = folder;
  s.problem = problem;
  return s;
}

// Each status beside the record the board has always written for it: the field names, their
// order, null for what a state lacks, folder and problem only when there is one, U+FFFD for
// bytes that are not UTF-8.
TEST(BoardStatusJson, EachStateIsWrittenAsTheBoardHasAlwaysWrittenIt) {
  // The initializer's order is size, page_time, fg, bg, while the record writes the keys by name.
  // So {8, 100, 15, 0} below becomes "bg":0,"fg":15,"page_time":100,"size":8.
  const BoardSettings usual{4, 35, 15, 1};
  const struct {
    BoardStatus status;
    const char* json;
  } cases[] = {
      {Status(BoardMode::Other, "", 0, usual),
       R"({"countdown":null,"mode":"other","news":null,"page":null,"pages_shown":0,"programme":"","schedule":null,"screen":"text","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})"},
      {With(Status(BoardMode::Menu, "DEMO.CT", 7, {4, 35, 14, 1}), nullptr, "/srv/bang tin", ""),
       R"({"countdown":null,"folder":"/srv/bang tin","mode":"menu","news":null,"page":null,"pages_shown":7,"programme":"DEMO.CT","schedule":null,"screen":"text","settings":{"bg":1,"fg":14,"page_time":35,"size":4}})"},
      // The run's first page is not up yet: no page.
      {InRun(Status(BoardMode::Running, "DEMO.CT", 0, {8, 100, 15, 0}), "TIN1.TXT", std::nullopt,
             35),
       R"({"countdown":35,"mode":"running","news":"TIN1.TXT","page":null,"pages_shown":0,"programme":"DEMO.CT","schedule":null,"screen":"graphics","settings":{"bg":0,"fg":15,"page_time":100,"size":8}})"},
      {With(InRun(Status(BoardMode::Running, "thu-muc/BẢN TIN.CT", 41, {1, 0, 0, 15}), "TIN2.TXT",
                  2, 17),
            "mon-fri 08:00-12:00 SANG.CT", "/srv/tin", ""),
       R"({"countdown":17,"folder":"/srv/tin","mode":"running","news":"TIN2.TXT","page":2,"pages_shown":41,"programme":"thu-muc/BẢN TIN.CT","schedule":"mon-fri 08:00-12:00 SANG.CT","screen":"graphics","settings":{"bg":15,"fg":0,"page_time":0,"size":1}})"},
      {With(InRun(Status(BoardMode::Paused, "DEMO.CT", 123456, {3, -1, 7, 9}), "Tin vắn.txt", 5, 0),
            "default CHIEU.CT", "", ""),
       R"({"countdown":0,"mode":"paused","news":"Tin vắn.txt","page":5,"pages_shown":123456,"programme":"DEMO.CT","schedule":"default CHIEU.CT","screen":"graphics","settings":{"bg":9,"fg":7,"page_time":-1,"size":3}})"},
      {With(
           [&] {
             // Built by hand because InRun would also fill in news, page and countdown. The case
             // shows that the screen is written from its own field: graphics, though the mode is
             // "other" and the run's fields are null.
             BoardStatus s = Status(BoardMode::Other, "SANG.CT", 9, usual);
             s.screen = ScreenMode::Graphics;
             return s;
           }(),
           "mon 07:00-08:00 -", "/srv", "SANG.CT: no such file; TIN.TXT: cannot be read"),
       R"({"countdown":null,"folder":"/srv","mode":"other","news":null,"page":null,"pages_shown":9,"problem":"SANG.CT: no such file; TIN.TXT: cannot be read","programme":"SANG.CT","schedule":"mon 07:00-08:00 -","screen":"graphics","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})"},
      // The content release the programme's folder links to.
      {[&] {
         BoardStatus s = With(Status(BoardMode::Menu, "current/BANTIN.CT", 2, usual), nullptr,
                              "/var/lib/kovane/releases/20270103T080000.000000001Z", "");
         // The release is a field of its own, set here beside a folder whose path ends in the same
         // name. The other cases leave it unset and their records have no release key.
         s.release = "20270103T080000.000000001Z";
         return s;
       }(),
       R"({"countdown":null,"folder":"/var/lib/kovane/releases/20270103T080000.000000001Z","mode":"menu","news":null,"page":null,"pages_shown":2,"programme":"current/BANTIN.CT","release":"20270103T080000.000000001Z","schedule":null,"screen":"text","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})"},
      // An empty rule is none.
      {With(Status(BoardMode::Menu, "A.CT", 0, usual), "", "", ""),
       R"({"countdown":null,"mode":"menu","news":null,"page":null,"pages_shown":0,"programme":"A.CT","schedule":null,"screen":"text","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})"},
      {With(Status(BoardMode::Menu,
                   "BAD\xff"
                   "NAME",
                   0, usual),
            nullptr, "/srv/\xc3(", "l\xe1\xbb"),
       R"({"countdown":null,"folder":"/srv/�(","mode":"menu","news":null,"page":null,"pages_shown":0,"problem":"l�","programme":"BAD�NAME","schedule":null,"screen":"text","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})"},
  };
  // Compares whole strings, so key order and spacing count as much as values. In the last case the
  // cut-off sequence \xe1\xbb becomes one U+FFFD, not two, and the "(" after the lone \xc3 is
  // kept.
  for (const auto& c : cases) EXPECT_EQ(StatusJson(c.status), c.json);
}

// The web's record: the frame numbers among the status's own fields, in name order; before
// the board's first status, the frame numbers alone.
TEST(BoardStatusJson, TheWebsRecordPutsTheFramesAmongTheFields) {
  BoardStatus running =
      InRun(Status(BoardMode::Running, "DEMO.CT", 3, {4, 35, 15, 1}), "TIN1.TXT", 2, 9);
  running.folder = "/srv";
  // The frame numbers are merged by name, not appended: frame lands between folder and mode,
  // picture_frame between pages_shown and programme. They differ, 12 and 11, so swapped arguments
  // would show.
  EXPECT_EQ(
      StatusJson(running, 12, 11),
      R"({"countdown":9,"folder":"/srv","frame":12,"mode":"running","news":"TIN1.TXT","page":2,"pages_shown":3,"picture_frame":11,"programme":"DEMO.CT","schedule":null,"screen":"graphics","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})");
  // With no status, no status field appears, not even as null, and zero frame numbers are still
  // written.
  EXPECT_EQ(StatusJson(std::nullopt, 0, 0), R"({"frame":0,"picture_frame":0})");
  // Bytes that are not UTF-8 must be replaced on this path too, in the programme and in the
  // problem, with the frame numbers merged in around them.
  BoardStatus bad = Status(BoardMode::Menu, "X\xff", 0, {4, 35, 15, 1});
  bad.problem = "bad: \xfe";
  EXPECT_EQ(
      StatusJson(bad, 5, 0),
      R"({"countdown":null,"frame":5,"mode":"menu","news":null,"page":null,"pages_shown":0,"picture_frame":0,"problem":"bad: �","programme":"X�","schedule":null,"screen":"text","settings":{"bg":1,"fg":15,"page_time":35,"size":4}})");
}

}  // namespace
}  // namespace remote
