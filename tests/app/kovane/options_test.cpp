// The command line: options before or after the file names, their values, and refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/kovane/options.h"

namespace {

using app::kovane::Options;
using app::kovane::ParseOutcome;

// Runs ParseOptions on a command line written as a list of words. The list is taken by value, so
// putting the program name in front changes this copy and leaves the caller's table of cases
// alone.
ParseOutcome Parse(std::vector<const char*> words, Options* options, std::string* error) {
  // Without a word in the program's place the first option would stand there; the test with no
  // words at all shows that this one does not become a file name.
  words.insert(words.begin(), "kovane");
  return app::kovane::ParseOptions(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(Options, EveryOptionIsTakenWithItsValue) {
  Options o;
  std::string error;
  // The words mix "--name value" with "--name=value" and put file names between options, so a
  // change to one form or to the order shows here.
  ASSERT_EQ(Parse({"--headless",
                   "--script",
                   "run.script",
                   "prog.ct",
                   "--clock=real",
                   "--start",
                   "2025-01-02 03:04:05",
                   "set.dc",
                   "--fullscreen",
                   "--scale",
                   "3",
                   "--rotate=270",
                   "--drive",
                   "c=/srv/news",
                   "--drive=D=/mnt",
                   "--autorun",
                   "--schedule",
                   "board.sched",
                   "--alert=/srv/alert.txt",
                   "--",
                   "--odd-name",
                   "third"},
                  &o, &error),
            ParseOutcome::Run)
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "run.script");
  EXPECT_EQ(o.clock, app::kovane::ClockChoice::Real);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.autorun);
  EXPECT_EQ(o.schedule, "board.sched");
  EXPECT_EQ(o.alert, "/srv/alert.txt");
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.rotate, 270);
  // ASSERT rather than EXPECT, since the lines below index the vector and would read past its end
  // if a drive were missing.
  ASSERT_EQ(o.drives.size(), 2u);
  // The letter was given as c and comes back in upper case. In "--drive=D=/mnt" the first = ends
  // the option's name and the second belongs to the value, D=/mnt.
  EXPECT_EQ(o.drives[0].first, 'C');
  EXPECT_EQ(o.drives[0].second, "/srv/news");
  EXPECT_EQ(o.drives[1].first, 'D');
  // File names keep their order wherever options stand between them. The bare "--" is dropped
  // itself and turns "--odd-name" into a file name.
  EXPECT_EQ(o.positional, (std::vector<std::string>{"prog.ct", "set.dc", "--odd-name", "third"}));
  // --start is read as local time, so localtime_r gives the same fields back in whatever zone the
  // test runs. tm_year counts from 1900: 2025 is 125.
  struct tm t {};
  const time_t start = static_cast<time_t>(o.start_epoch_ms / 1000);
  localtime_r(&start, &t);
  EXPECT_EQ(t.tm_year, 125);
  EXPECT_EQ(t.tm_mday, 2);
  EXPECT_EQ(t.tm_hour, 3);
  EXPECT_EQ(t.tm_sec, 5);
}

TEST(Options, TheWebConsoleAndTheJournalTakeTheirFiles) {
  Options o;
  std::string error;
  // "--clock real" has to be here: --web without it is one of the refusals tested below.
  ASSERT_EQ(Parse({"--headless", "--clock", "real", "--web", "127.0.0.1:8080", "--web-users=u",
                   "--web-cert", "c.pem", "--web-key", "k.pem", "--web-idle", "90", "--journal",
                   "j.jsonl", "--web-host", "board1.lan", "--web-host=[fd00::5]", "prog.ct"},
                  &o, &error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(o.web, "127.0.0.1:8080");
  EXPECT_EQ(o.web_users, "u");
  EXPECT_EQ(o.web_cert, "c.pem");
  EXPECT_EQ(o.web_key, "k.pem");
  EXPECT_EQ(o.web_idle_s, 90);
  // --web-host may be repeated and each host is added in order. The colons inside the brackets
  // belong to the address, while "board1.lan:8080" is refused below for its port.
  EXPECT_EQ(o.web_hosts, (std::vector<std::string>{"board1.lan", "[fd00::5]"}));
  EXPECT_EQ(o.journal, "j.jsonl");
  EXPECT_EQ(o.positional, std::vector<std::string>{"prog.ct"});
}

TEST(Options, TheFleetOptionsAreTakenTogether) {
  Options o;
  std::string error;
  // --mqtt and --board-id each need the other, yet here a file name stands between them, so that
  // rule can be judged only once all the words are read.
  ASSERT_EQ(Parse({"--mqtt", "mqtts://broker:8883", "prog.ct", "--board-id=hall-1", "--mqtt-auth",
                   "/etc/kovane/mqtt.auth", "--alert", "alert.txt"},
                  &o, &error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(o.mqtt_url, "mqtts://broker:8883");
  EXPECT_EQ(o.board_id, "hall-1");
  EXPECT_EQ(o.mqtt_auth, "/etc/kovane/mqtt.auth");
  EXPECT_EQ(o.alert, "alert.txt");
  EXPECT_EQ(o.positional, std::vector<std::string>{"prog.ct"});
}

TEST(Options, DefaultsLeaveTheWindowAtTheLargestScaleAndTheClockUnchosen) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({}, &o, &error), ParseOutcome::Run);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.autorun);
  // Default is a value apart from Real, so a caller can tell an unchosen clock from a chosen one.
  EXPECT_EQ(o.clock, app::kovane::ClockChoice::Default);
  // -1 stands for no --start; 0 would not do, as it is itself a moment, the epoch.
  EXPECT_EQ(o.start_epoch_ms, -1);
  EXPECT_EQ(o.scale, 0);
  EXPECT_TRUE(o.positional.empty());
}

TEST(Options, HelpAndVersionWinOverTheRest) {
  Options o;
  std::string error;
  EXPECT_EQ(Parse({"prog.ct", "--help"}, &o, &error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"-h"}, &o, &error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"--version"}, &o, &error), ParseOutcome::Version);
  const std::string usage = app::kovane::UsageText();
  for (const char* option : {"--headless", "--script", "--clock", "--start", "--fullscreen",
                             "--scale", "--rotate", "--drive", "--journal", "--web", "--web-users",
                             "--web-cert", "--web-key", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  // A date must exist: 30 February is refused, not rolled over into March. Rows about a bad
  // --web-host or --web-idle value also give --web, or the refusal could be "apply with --web
  // only" instead of the one about the value.
  const struct {
    std::vector<const char*> words;
    // A part of the message, so its other words may change without breaking the row.
    const char* reason;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--script"}, "needs a value"},
      {{"--clock", "fast"}, "--clock takes real or virtual"},
      {{"--start", "2025-02-30 10:00:00"}, "--start takes"},
      {{"--start", "2025-01-01 24:00:00"}, "--start takes"},
      {{"--start", "2025-1-1 10:00:00"}, "--start takes"},
      {{"--start", "2025-01-01T10:00:00"}, "--start takes"},
      {{"--start", "1969-07-20 20:17:40"}, "from 1970 on"},
      {{"--start", "1900-01-01 00:00:00"}, "from 1970 on"},
      {{"--start", "0000-01-01 00:00:00"}, "from 1970 on"},
      {{"--scale", "x"}, "--scale takes"},
      {{"--scale", "-1"}, "--scale takes"},
      {{"--rotate", "45"}, "--rotate takes"},
      {{"--drive", "C"}, "--drive takes"},
      {{"--drive", "1=/x"}, "--drive takes"},
      {{"--headless=yes"}, "takes no value"},
      {{"--webby", "x"}, "unknown option --webby"},
      {{"--web-frob"}, "unknown option --web-frob"},  // not "needs a value"
      {{"--web-users", "u"}, "apply with --web only"},
      {{"--web-idle", "0", "--web", ":1"}, "--web-idle takes"},
      {{"--web-host", "board1.lan"}, "apply with --web only"},
      {{"--web-host", "board1.lan:8080", "--web", ":1"}, "--web-host takes"},
      {{"--web-host", "a b", "--web", ":1"}, "--web-host takes"},
      {{"--web-host=", "--web", ":1"}, "--web-host takes"},
      {{"--web", "127.0.0.1:1", "--headless"}, "needs --clock real"},
      {{"--journal="}, "--journal needs a value"},
      {{"--mqtt", "mqtts://b:8883"}, "--mqtt needs --board-id"},
      {{"--board-id", "hall-1"}, "--board-id needs --mqtt"},
      {{"--mqtt-auth", "/etc/a", "--board-id", "h"}, "--board-id needs --mqtt"},
      {{"--mqtt-auth", "/etc/a"}, "--mqtt-auth needs --mqtt"},
      {{"--mqtt="}, "--mqtt needs a value"},
      {{"--schedule"}, "needs a value"},
      {{"--alert="}, "--alert needs a file name"},
  };
  for (const auto& c : cases) {
    // New for each row, so that neither options nor a message left by the row before can make this
    // one pass.
    Options o;
    std::string error;
    // The first word labels a failure, so every row needs at least one word.
    EXPECT_EQ(Parse(c.words, &o, &error), ParseOutcome::Error) << c.words[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.words[0] << " gave: " << error;
  }
}

// The options a manual page's OPTIONS section describes: those its .TP entries open with
// ("--name", or a bare "--" at the end of the line).
std::set<std::string> ManualOptions(const std::string& page) {
  std::set<std::string> found;
  std::istringstream lines(page);
  std::string line;
  bool in_options = false, heading = false;
  while (std::getline(lines, line)) {
    // Each .SH line sets this anew, so the next section's heading ends the options. The comparison
    // is with the whole line.
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (line == ".TP") {
      heading = true;
      continue;
    }
    if (!heading) continue;
    // Cleared before the scan, so just the one line after .TP counts and options mentioned in the
    // text below it are passed over.
    heading = false;
    // The page writes a hyphen as \-, so "\-\-web" must become "--web" before the search for "--"
    // can find it. Each pass removes one backslash, so the loop ends.
    for (size_t at; (at = line.find(R"(\-)")) != std::string::npos;) line.replace(at, 2, "-");
    for (size_t at = 0; (at = line.find("--", at)) != std::string::npos;) {
      size_t end = at + 2;
      // A hyphen counts from the second character of the name on, so "--web-users" is taken whole.
      // The cast is needed because islower is undefined for negative char values.
      while (end < line.size() && (std::islower(static_cast<unsigned char>(line[end])) ||
                                   (end > at + 2 && line[end] == '-')))
        ++end;
      // With no letter after it, "--" is kept only at the end of the line, as in ".B --".
      if (end > at + 2 || end == line.size()) found.insert(line.substr(at, end - at));
      // end is at least at + 2, so the search moves on even when nothing was kept.
      at = end;
    }
  }
  return found;
}

TEST(Options, TheManualPageListsEveryOptionOfTheTableAndNoOther) {
  std::ifstream in(KOVANE_SOURCE_DIR "/docs/kovane.1");
  ASSERT_TRUE(in) << "docs/kovane.1 cannot be read";
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> table;
  for (const app::kovane::OptionEntry& entry : app::kovane::OptionTable()) table.insert(entry.name);
  // Comparing whole sets fails both ways: for an option the page leaves out and for one the table
  // does not have.
  EXPECT_EQ(ManualOptions(page), table);
  // The reading itself: a heading naming two options, a mention in the text, the bare "--",
  // and an entry past the section's end.
  EXPECT_EQ(ManualOptions(".SH OPTIONS\n.TP\n.BI \\-\\-a \" X\" \\-\\-b\ntext \\-\\-c\n"
                          ".TP\n.B \\-\\-\n.SH FILES\n.TP\n.B \\-\\-d\n"),
            (std::set<std::string>{"--a", "--b", "--"}));
}

TEST(Options, DurationsAreSecondsOrANumberWithMinutesHoursOrDays) {
  // The limit is on the number, not on the time it makes: 1234567890 seconds is refused, while
  // 999999999 days, far longer, is taken and its milliseconds still fit in 64 bits.
  const struct {
    const char* text;
    int64_t ms;  // -1: refused
  } cases[] = {
      {"90", 90000},
      {"90m", 5400000},
      {"36h", 129600000},
      {"7d", 604800000},
      {"0", -1},
      {"", -1},
      {"m", -1},
      {"3x", -1},
      {"1.5h", -1},
      {"-5", -1},
      {"7 d", -1},
      {"1234567890", -1},
      {"999999999d", 999999999LL * 86400000},
  };
  for (const auto& c : cases) {
    int64_t ms = -1;
    const bool ok = app::kovane::ParseDuration(c.text, &ms);
    // The expected time doubles as the expected verdict: -1 means refused, and ms is then not
    // looked at.
    EXPECT_EQ(ok, c.ms >= 0) << c.text;
    if (ok) { EXPECT_EQ(ms, c.ms) << c.text; }
  }
}

// The word reader every program shares: kovane-render reads its words with it too.
TEST(CommandLine, OptionsTakeTheirValueInlineOrFromTheNextWordAndDoubleDashEndsThem) {
  // The count passed below must match this list, program name included: 9 words.
  const char* argv[] = {"prog", "--a=1", "--b", "2", "-", "file", "--", "--c", "--d=3"};
  app::kovane::CommandLine words(9, argv);
  std::vector<std::string> seen;
  app::kovane::CommandLine::Word word;
  while (words.Next(&word)) {
    std::string value;
    // An empty name marks a file word, whose text is kept whole: after "--" even "--d=3" is not
    // split at its =.
    if (word.name.empty()) {
      seen.push_back("file:" + word.text);
    } else {
      // Value must be asked for before the next call of Next: for "--b" it takes the following
      // word, "2", which would otherwise come up as a file.
      ASSERT_TRUE(words.Value(word, &value)) << word.name;
      seen.push_back(word.name + "=" + value);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"--a=1", "--b=2", "file:-", "file:file", "file:--c",
                                            "file:--d=3"}));
}

TEST(CommandLine, AnOptionAtTheEndHasNoValue) {
  const char* argv[] = {"prog", "--start"};
  app::kovane::CommandLine words(2, argv);
  app::kovane::CommandLine::Word word;
  ASSERT_TRUE(words.Next(&word));
  std::string value;
  // The failed request for a value must not move the reader past the end: Next, called after it,
  // still reports that no word is left.
  EXPECT_FALSE(words.Value(word, &value));
  EXPECT_FALSE(words.Next(&word));
}

}  // namespace
