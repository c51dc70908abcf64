// The readers the consoles check their writes with: a programme's names as the board reads
// them back, and a settings file's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/programme_file.h"
#include "formats/schedule_file.h"
#include "formats/settings_record.h"

namespace {

using Names = std::vector<std::string>;

TEST(ProgrammeFile, NamesAreReadAsTheBoardReadsThemInPiecesOf79Bytes) {
  const std::string n78(78, 'A'), n79(79, 'B'), n100(100, 'C');
  const struct {
    std::string bytes;
    Names names;
  } cases[] = {
      {"A.TXT\r\nB.TXT", {"A.TXT", "B.TXT"}},
      {"A.TXT\nB.TXT\n", {"A.TXT", "B.TXT"}},
      {"A.TXT\n\nB.TXT", {"A.TXT", "", "B.TXT"}},  // an empty line is an empty name
      {"A.T\rXT\nB.TXT\x1a"
       "C.TXT\n",
       {"A.TXT", "B.TXT"}},  // CR dropped, 26 ends the file
      {n78 + "\n", {n78}},
      {n79 + "\n", {n79, ""}},  // 79 bytes fill one read: the line feed is a name of its own
      {n100, {std::string(79, 'C'), std::string(21, 'C')}},
  };
  for (const auto& c : cases) EXPECT_EQ(formats::ProgrammeEntries(c.bytes), c.names) << c.bytes;
}

TEST(ProgrammeFile, ListsTheBoardWouldReadOtherwiseAreRefusedWithTheirLine) {
  const struct {
    Names names;
    int line;
  } cases[] = {
      {{"A.TXT", "B.TXT"}, 0},
      {{std::string(78, 'A')}, 0},
      {{"A.TXT", std::string(79, 'A')}, 2},
      {{"A.TXT", "B.TXT", ""}, 3},
      {{"A\nB.TXT"}, 1},
      {{"A.TXT", std::string("B\x1a.TXT")}, 2},
      {{std::string("A\0.TXT", 6)}, 1},
  };
  for (const auto& c : cases) {
    const formats::ProgrammeProblem p = formats::CheckProgramme(c.names);
    EXPECT_EQ(p.line, c.line) << p.reason;
    if (c.line == 0) {
      EXPECT_EQ(formats::ProgrammeEntries(formats::ProgrammeBytes(c.names)), c.names);
    } else {
      EXPECT_FALSE(p.reason.empty());
    }
  }
}

TEST(SettingsRecord, AFileIsRefusedForWhatTheBoardWouldNotApply) {
  const struct {
    std::string bytes;
    const char* problem;  // a part of the reason; "" when the board applies the file
  } cases[] = {
      {std::string("\x04\x00\x23\x00\x0f\x01", 6), ""},
      {std::string("\x04\x00\x23\x00\x0f\x01\x99", 7), ""},  // only the first 6 bytes count
      {std::string("\x04\x00\xff\xff\x0f\x01", 6), ""},      // a negative page time is kept
      {std::string("\x04\x00\x23", 3), "holds 6 bytes, this one 3"},
      {std::string("\x00\x00\x23\x00\x0f\x01", 6), "magnification 0"},
      {std::string("\x09\x00\x23\x00\x0f\x01", 6), "magnification 9"},
      {std::string("\x04\x00\x23\x00\x10\x01", 6), "text colour 16"},
      {std::string("\x04\x00\x23\x00\x0f\x10", 6), "background colour 16"},
  };
  for (const auto& c : cases) {
    const std::string problem = formats::SettingsFileProblem(c.bytes);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(ScheduleFile, ARefusalCarriesItsLineAndReasonAndTheNamedProgrammesAreListed) {
  const formats::Parsed bad =
      formats::ParseSchedule("# week\nMon 08:00-09:00 A.CT\nFunday 08:00-09:00 P.CT\n", "B.SCHED");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.line, 3);
  EXPECT_EQ(bad.error, "B.SCHED:3: " + bad.reason);
  EXPECT_NE(bad.reason.find("'Funday' is no day"), std::string::npos);

  const formats::Parsed good = formats::ParseSchedule(
      "Mon 08:00-09:00 A.CT\n* 22:00-06:00 -\ndefault /srv/B.CT\n", "B.SCHED");
  ASSERT_TRUE(good.ok) << good.error;
  const std::vector<formats::NamedProgramme> named = formats::ProgrammesNamed(good.schedule);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].line, 1);
  EXPECT_EQ(named[0].name, "A.CT");
  EXPECT_EQ(named[1].line, 3);
  EXPECT_EQ(named[1].name, "/srv/B.CT");
}

}  // namespace
