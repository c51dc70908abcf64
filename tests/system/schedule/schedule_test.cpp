// The schedule file: its grammar, its errors, and the programme in force around the clock.
#include "system/schedule/schedule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sys::LocalTime;
using sys::ProgrammeAt;
using sys::Source;

// Numbered as LocalTime's weekday expects, Sunday 0 to Saturday 6; the order must stay, as the
// values go into it unchanged.
enum Day { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

// LocalTime counts minutes from midnight: At(Mon, 6, 59) is {1, 419}.
LocalTime At(int weekday, int hour, int minute) { return {weekday, hour * 60 + minute}; }

// EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion cannot be used in a function that
// returns a value; after a failed parse the caller goes on with whatever schedule came back.
sys::Schedule Parse(const std::string& text) {
  sys::Parsed p = sys::ParseSchedule(text, "board.sched");
  EXPECT_TRUE(p.ok) << p.error;
  return p.schedule;
}

// What is shown, in one word: the programme, "-" for blank, "" for the command line's.
std::string Shown(const sys::Schedule& s, LocalTime t) {
  const sys::InForce f = ProgrammeAt(s, t);
  return f.blank ? "-" : f.programme;
}

const char* const kWeek =
    "# the board's week\n"
    "Mon-Fri 07:00-12:00 MORNING.CT\n"
    "t2-t6   12:00-18:00 DAY.CT   # Vietnamese days, any case\n"
    "Sat,CN  08:00-20:00 WEEKEND.CT\n"
    "Fri     22:00-06:00 LATE.CT\n"
    "*       23:00-05:00 -\n"
    "default NEWS.CT\n";

// A window runs from its first minute up to but not including its last: 07:00-12:00 holds minutes
// 420 to 719. One whose end lies before its start belongs to the day it starts on and runs into
// the next, so a time after midnight also depends on the day before: Saturday 05:59 is minute 359
// and still lies in Friday's 22:00-06:00.
TEST(Schedule, ProgrammeInForceAroundTheClock) {
  const sys::Schedule s = Parse(kWeek);
  const struct {
    LocalTime t;
    const char* shown;
  } cases[] = {
      {At(Mon, 6, 59), "NEWS.CT"},    // before any window: the default
      {At(Mon, 7, 0), "MORNING.CT"},  // a window holds its first minute
      {At(Mon, 11, 59), "MORNING.CT"},
      {At(Mon, 12, 0), "DAY.CT"},  // and not its last
      {At(Fri, 17, 59), "DAY.CT"},
      {At(Mon, 23, 0), "-"},  // a window crossing midnight, every day
      {At(Tue, 0, 30), "-"},
      {At(Tue, 4, 59), "-"},
      {At(Tue, 5, 0), "NEWS.CT"},
      {At(Fri, 22, 0), "LATE.CT"},   // Friday's late window starts on Friday ...
      {At(Fri, 23, 30), "LATE.CT"},  // ... and, listed first, wins over the blank one
      {At(Sat, 0, 0), "LATE.CT"},    // ... runs over midnight into Saturday ...
      {At(Sat, 5, 59), "LATE.CT"},
      {At(Sat, 6, 0), "NEWS.CT"},  // ... and ends there
      {At(Sat, 8, 0), "WEEKEND.CT"},
      {At(Sun, 19, 59), "WEEKEND.CT"},  // the week's end: Sunday, then Monday
      {At(Sun, 23, 59), "-"},
      {At(Mon, 0, 0), "-"},          // Sunday's blank window runs into Monday
      {At(Thu, 22, 30), "NEWS.CT"},  // Friday's late window does not start on Thursday
      {At(Sat, 22, 30), "NEWS.CT"},  // nor on Saturday
      {At(Sat, 23, 0), "-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shown(s, c.t), c.shown) << "day " << c.t.weekday << " minute " << c.t.minute;
}

TEST(Schedule, AnswerNamesTheRuleForTheStatusRecord) {
  const sys::Schedule s = Parse(kWeek);
  // Saturday 01:00 lies in both Friday's late window and the daily blank one; the answer is the
  // earlier rule. The rule counts from 0 in the list of rules, the line from 1 in the file.
  sys::InForce f = ProgrammeAt(s, At(Sat, 1, 0));
  EXPECT_EQ(f.source, Source::Rule);
  EXPECT_EQ(f.rule, 3);
  EXPECT_EQ(f.line, 5);
  f = ProgrammeAt(s, At(Wed, 20, 0));
  EXPECT_EQ(f.source, Source::Default);
  // It is -1 because no entry of rules applies, while the line still points at the default line.
  EXPECT_EQ(f.rule, -1);
  EXPECT_EQ(f.line, 7);

  // Without a default line the command line's programme runs outside the windows.
  f = ProgrammeAt(Parse("Mon 08:00-09:00 A.CT\n"), At(Mon, 9, 0));
  // 09:00 is just past the window. An empty programme with blank false means the command line's
  // choice, which is distinct from a blank screen; the line is 0 as no line of the file decided.
  EXPECT_EQ(f.source, Source::CommandLine);
  EXPECT_FALSE(f.blank);
  EXPECT_EQ(f.programme, "");
  EXPECT_EQ(f.line, 0);
}

// T2 to T7 are Monday to Saturday and CN is Sunday. A range whose end comes before its start wraps
// over the week's end, so Fri-Mon gives Friday, Saturday, Sunday and Monday, while Wed-Wed is one
// day and not the whole week.
TEST(Schedule, DaysRangesListsAndTheWeeksEnd) {
  const struct {
    const char* days;
    const char* on;  // the days matched, Sunday first
  } cases[] = {
      {"*", "SMTWTFS"},           {"mon", "-M-----"},         {"SUN", "S------"},
      {"cn", "S------"},          {"T7", "------S"},          {"Mon-Fri", "-MTWTF-"},
      {"T2-T6", "-MTWTF-"},       {"Fri-Mon", "SM---FS"},     {"T7-CN", "S-----S"},
      {"Mon,Wed,Fri", "-M-W-F-"}, {"Mon-Tue,Sat", "-MT---S"}, {"Sun-Sat", "SMTWTFS"},
      {"Wed-Wed", "---W---"},
  };
  const char* const letters = "SMTWTFS";
  for (const auto& c : cases) {
    const sys::Schedule s = Parse(std::string(c.days) + " 10:00-11:00 A.CT\n");
    std::string on;
    for (int d = 0; d < 7; ++d) on += Shown(s, At(d, 10, 30)) == "A.CT" ? letters[d] : '-';
    EXPECT_EQ(on, c.on) << c.days;
  }
}

TEST(Schedule, WindowsToMidnightAndOverIt) {
  const sys::Schedule s = Parse(
      "Mon 20:00-24:00 EVENING.CT\n"
      "Tue 00:00-24:00 ALLDAY.CT\n"
      "Sun 23:59-00:01 EDGE.CT\n");
  EXPECT_EQ(Shown(s, At(Mon, 23, 59)), "EVENING.CT");
  EXPECT_EQ(Shown(s, At(Tue, 0, 0)), "ALLDAY.CT");  // 24:00 ends Monday's window, no later
  EXPECT_EQ(Shown(s, At(Tue, 23, 59)), "ALLDAY.CT");
  EXPECT_EQ(Shown(s, At(Wed, 0, 0)), "");
  EXPECT_EQ(Shown(s, At(Sun, 23, 59)), "EDGE.CT");
  EXPECT_EQ(Shown(s, At(Mon, 0, 0)), "EDGE.CT");
  EXPECT_EQ(Shown(s, At(Mon, 0, 1)), "");
  EXPECT_EQ(Shown(s, At(Sat, 23, 59)), "");
}

TEST(Schedule, CommentsBlanksAndNames) {
  const sys::Schedule s = Parse(
      "\n   \n# a comment\n\t# another\r\n"
      "*\t09:00-10:00\tNEWS#2.CT   # a '#' inside a name is part of it\r\n"
      "DEFAULT -\n");
  ASSERT_EQ(s.rules.size(), 1u);
  EXPECT_EQ(s.rules[0].programme, "NEWS#2.CT");
  // Blank and comment lines count too: four of them come before the rule.
  EXPECT_EQ(s.rules[0].line, 5);
  EXPECT_EQ(Shown(s, At(Thu, 12, 0)), "-");  // `default -` blanks outside the windows
  EXPECT_TRUE(Parse("").rules.empty());
}

// Refusal is all or nothing: in the first case the good line is dropped along with the bad one.
// 24:00 may end a window but not start one, and equal times are refused rather than read as a
// whole day. The name of 256 letters is one over the limit.
TEST(Schedule, BadLinesAreRefusedWithFileLineAndReason) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"Mon 08:00-09:00 A.CT\nMonday 08:00-09:00 B.CT\n",
       "board.sched:2: 'Monday' is no day (Mon Tue Wed Thu Fri Sat Sun, T2 T3 T4 T5 T6 T7 CN, or *)"},
      {"T8 08:00-09:00 A.CT\n",
       "board.sched:1: 'T8' is no day (Mon Tue Wed Thu Fri Sat Sun, T2 T3 T4 T5 T6 T7 CN, or *)"},
      {"Mon-Xyz 08:00-09:00 A.CT\n",
       "board.sched:1: 'Xyz' is no day (Mon Tue Wed Thu Fri Sat Sun, T2 T3 T4 T5 T6 T7 CN, or *)"},
      {"Mon,,Tue 08:00-09:00 A.CT\n",
       "board.sched:1: an empty place in the list of days 'Mon,,Tue'"},
      {"Mon 8:00-09:00 A.CT\n",
       "board.sched:1: '8:00-09:00' is no window HH:MM-HH:MM (00:00 to 24:00)"},
      {"Mon 08:00-25:00 A.CT\n",
       "board.sched:1: '08:00-25:00' is no window HH:MM-HH:MM (00:00 to 24:00)"},
      {"Mon 24:00-01:00 A.CT\n",
       "board.sched:1: '24:00-01:00' is no window HH:MM-HH:MM (00:00 to 24:00)"},
      {"Mon 08:60-09:00 A.CT\n",
       "board.sched:1: '08:60-09:00' is no window HH:MM-HH:MM (00:00 to 24:00)"},
      {"Mon 08:00 A.CT\n", "board.sched:1: '08:00' is no window HH:MM-HH:MM (00:00 to 24:00)"},
      {"Mon 08:00-08:00 A.CT\n",
       "board.sched:1: the window 08:00-08:00 is empty; a whole day is 00:00-24:00"},
      {"Mon 00:00-00:00 A.CT\n",
       "board.sched:1: the window 00:00-00:00 is empty; a whole day is 00:00-24:00"},
      {"Mon\n", "board.sched:1: a window HH:MM-HH:MM is missing after the days"},
      {"\n\nMon 08:00-09:00\n",
       "board.sched:3: a programme file (or - for a blank screen) is missing"},
      {"Mon 08:00-09:00 # A.CT\n",
       "board.sched:1: a programme file (or - for a blank screen) is missing"},
      {"Mon 08:00-09:00 " + std::string(256, 'A') + "\n", "board.sched:1: the programme name '" +
                                                              std::string(256, 'A') +
                                                              "' is longer than 255 bytes"},
      {"default\n", "board.sched:1: a programme file (or - for a blank screen) is missing"},
      {"default A.CT\ndefault B.CT\n",
       "board.sched:2: a second default line (the first is line 1)"},
  };
  for (const auto& c : cases) {
    const sys::Parsed p = sys::ParseSchedule(c.text, "board.sched");
    EXPECT_FALSE(p.ok) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
    EXPECT_TRUE(p.schedule.rules.empty()) << c.text;
  }
}

// SameShow compares what is on the screen, not which rule put it there. at(13) and at(14) lie
// after the last window, so both fall to the command line's programme and count as the same.
TEST(Schedule, SameShowDecidesWhetherTheBoardSwitches) {
  const sys::Schedule s = Parse(
      "Mon 08:00-09:00 A.CT\n"
      "Mon 09:00-10:00 A.CT\n"
      "Mon 10:00-11:00 -\n"
      "Mon 11:00-12:00 -\n"
      "Mon 12:00-13:00 B.CT\n");
  const auto at = [&](int h) { return ProgrammeAt(s, At(Mon, h, 0)); };
  EXPECT_TRUE(sys::SameShow(at(8), at(9)));    // two rules, one programme: no restart
  EXPECT_TRUE(sys::SameShow(at(10), at(11)));  // blank stays blank
  EXPECT_FALSE(sys::SameShow(at(9), at(10)));
  EXPECT_FALSE(sys::SameShow(at(11), at(12)));
  EXPECT_FALSE(sys::SameShow(at(12), at(13)));  // back to the command line's programme
  EXPECT_TRUE(sys::SameShow(at(13), at(14)));
}

}  // namespace
