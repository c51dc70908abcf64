// The settings file: the record's bytes, saving and reading back, and what a reader refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <string>

#include "system/console/dispatch.h"
#include "system/console/settings.h"
#include "system/state/state.h"
#include "support.h"

namespace {

using sys::g;
using namespace ops_test;

constexpr const char* kCannotOpen = "Không mở được hồ sơ";

class SettingsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir = TempDir();
  }
  // Runs one whole session: settings menu, G to save or D to read, the file name, then Esc to the
  // main menu and N to leave. A failure message needs no extra key, as it ends by itself after a
  // pause.
  void Dialog(char key, const std::string& name) {
    Keys({'D', kEnter, static_cast<uint16_t>(key), kEnter});
    TypeLine(name);
    Keys({kEsc, 'N', kEnter});
    sys::ExecCmd();
  }
  // Sets the four saved values but not the palette numbers BGpalcol and FGpalcol, which must
  // follow from the colours when a record is read.
  void Set(int16_t size, int16_t delay, uint8_t fg, uint8_t bg) {
    g.CharSize = size;
    g.iDelay = delay;
    g.FGColor = fg;
    g.BGColor = bg;
  }
  // Names starting with a dot are kept, except "." and "..", because the temporary files of a save
  // have such names. The list is sorted since readdir promises no order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] != 0 && e->d_name[1] != '.'))
        names.push_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir;
};

TEST_F(SettingsTest, SaveThenReadRestoresAllFourSettings) {
  const std::string path = dir + "/s.dc";
  Set(4, 35, 15, 1);
  Dialog('G', path);
  // CharSize and iDelay take two bytes each, low byte first, then one byte each for the text and
  // background colours: 4, 35 (0x23), 15, 1. The length is given because the record contains zero
  // bytes.
  EXPECT_EQ(ReadFile(path), std::string("\x04\x00\x23\x00\x0F\x01", 6));

  Set(7, -12, 3, 9);
  Dialog('G', path);
  // -12 is 0xFFF4 in 16 bits, stored as F4 FF.
  EXPECT_EQ(ReadFile(path), std::string("\x07\x00\xF4\xFF\x03\x09", 6));

  // Other values are set before reading, so that the checks below can succeed only through the
  // file.
  Set(1, 1, 0, 0);
  Dialog('D', path);
  EXPECT_EQ(g.CharSize, 7);
  EXPECT_EQ(g.iDelay, -12);
  EXPECT_EQ(g.FGColor, 3);
  EXPECT_EQ(g.BGColor, 9);
  // The palette numbers are worked out anew on reading: colour 3 stays 3, while 9 becomes 57,
  // which is 48 more.
  EXPECT_EQ(g.FGpalcol, 3);
  EXPECT_EQ(g.BGpalcol, 57);
  EXPECT_EQ(host.bells, 0);
}

TEST_F(SettingsTest, SaveReplacesTheOldFileWholeAndKeepsItsPermissions) {
  // The old content is ten bytes, longer than a record, so a tail left behind would show.
  const std::string path = WriteFile(dir, "old.dc", "0123456789");
  ::chmod(path.c_str(), 0640);
  Dialog('G', path);
  EXPECT_EQ(ReadFile(path), std::string("\x04\x00\x23\x00\x0F\x00", 6));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"old.dc"});  // no temporary file left behind
}

TEST_F(SettingsTest, SaveRemovesTheTemporaryFilesOfSavesThatWereCutShort) {
  // A killed save leaves ".NAME.XXXXXX"; the next save of that name removes such files, but
  // not one whose save still runs (it holds a lock on it), nor other names.
  const std::string path = WriteFile(dir, "s.dc", "0123456789");
  // Only the first two go: a dot, the saved name, a dot and exactly six characters. The others
  // have four or seven characters at the end, another name, or no leading dot.
  for (const char* name : {".s.dc.Ab12Cd", ".s.dc.zzzzzz", ".s.dc.keep", ".s.dc.Ab12Cd7",
                           ".t.dc.Ab12Cd", "s.dc.Ab12Cd"})
    WriteFile(dir, name, "x");
  const std::string busy = WriteFile(dir, ".s.dc.Busy01", "x");
  // A flock lock belongs to one opening of the file, so the save, which opens it again, finds it
  // locked even within the same process. It must be held until Dialog has returned.
  const int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Dialog('G', path);
  ::close(held);
  EXPECT_EQ(ReadFile(path), std::string("\x04\x00\x23\x00\x0F\x00", 6));
  EXPECT_EQ(Entries(), (std::vector<std::string>{".s.dc.Ab12Cd7", ".s.dc.Busy01", ".s.dc.keep",
                                                 ".t.dc.Ab12Cd", "s.dc", "s.dc.Ab12Cd"}));
}

TEST_F(SettingsTest, SaveTakesNamesTheDosWay) {
  // An existing file in another case is replaced in place; a new file goes into the directory
  // a backslashed, upper-case directory part names.
  WriteFile(dir, "old.dc", "0123456789");
  ::mkdir((dir + "/sub").c_str(), 0755);
  Dialog('G', dir + "/OLD.DC");
  // The directory part finds the existing sub, while the new file keeps its name in the case
  // typed: sub/NEW.DC.
  Dialog('G', dir + "\\SUB\\NEW.DC");
  EXPECT_EQ(ReadFile(dir + "/old.dc"), std::string("\x04\x00\x23\x00\x0F\x00", 6));
  EXPECT_EQ(ReadFile(dir + "/sub/NEW.DC"), std::string("\x04\x00\x23\x00\x0F\x00", 6));
  // No OLD.DC beside old.dc: the first save went into the existing file.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"old.dc", "sub"}));
  EXPECT_TRUE(host.at_pause.empty());
}

TEST_F(SettingsTest, SaveThatCannotBeWrittenShowsTheMessageAndChangesNothing) {
  ::mkdir((dir + "/sub").c_str(), 0755);
  // Three names that cannot be saved to: a directory, a file in a folder that does not exist, and
  // an empty answer.
  for (const std::string& name : {dir + "/sub", dir + "/missing/s.dc", std::string()}) {
    host.at_pause.clear();
    host.bells = 0;
    Dialog('G', name);
    ASSERT_EQ(host.at_pause.size(), 1u) << name;
    // In the save dialog the message stands without the name, unlike the one GetDacTinh shows for
    // a file it cannot open.
    EXPECT_EQ(host.at_pause[0][23], kCannotOpen) << name;
    EXPECT_EQ(host.bells, 1);
  }
  struct stat st;
  ASSERT_EQ(::stat((dir + "/sub").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The missing folder is not created, and no temporary file stays behind.
  EXPECT_EQ(Entries(), std::vector<std::string>{"sub"});
}

TEST_F(SettingsTest, SaveWritesThroughALinkOnlyToATargetInTheLinksOwnFolderOrBelow) {
  const std::string record("\x04\x00\x23\x00\x0F\x00", 6);
  ::mkdir((dir + "/board").c_str(), 0755);
  ::mkdir((dir + "/board/kept").c_str(), 0755);
  ::mkdir((dir + "/elsewhere").c_str(), 0755);
  WriteFile(dir + "/board", "real.dc", "old");
  WriteFile(dir + "/board/kept", "deep.dc", "old");
  // A relative target counts from the folder of the link: this one is board/kept/deep.dc, below
  // board, and is written.
  ASSERT_EQ(::symlink("kept/deep.dc", (dir + "/board/below.dc").c_str()), 0);
  Dialog('G', dir + "/board/below.dc");
  EXPECT_EQ(ReadFile(dir + "/board/kept/deep.dc"), record);
  WriteFile(dir + "/elsewhere", "victim", "precious");
  ASSERT_EQ(::symlink("real.dc", (dir + "/board/near.dc").c_str()), 0);
  // Two ways out of board to the same file, one by a relative path and one by an absolute path;
  // both must be refused.
  ASSERT_EQ(::symlink("../elsewhere/victim", (dir + "/board/far.dc").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/elsewhere/victim").c_str(), (dir + "/board/abs.dc").c_str()), 0);

  Dialog('G', dir + "/board/near.dc");
  EXPECT_EQ(ReadFile(dir + "/board/real.dc"), record);
  EXPECT_TRUE(host.at_pause.empty());
  for (const char* name : {"/board/far.dc", "/board/abs.dc"}) {
    host.at_pause.clear();
    Dialog('G', dir + name);
    ASSERT_EQ(host.at_pause.size(), 1u) << name;  // the cannot-save message
    EXPECT_EQ(ReadFile(dir + "/elsewhere/victim"), "precious") << name;
  }
  struct stat st;
  ASSERT_EQ(::lstat((dir + "/board/far.dc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link itself is left as it was
}

TEST_F(SettingsTest, ShortFilesChangeNothingAndShowNothing) {
  // Each length short of the full six bytes. The start of the record would give size 2 and page
  // time 50, so a partly used file would show against the 4 and 35 expected.
  for (size_t size = 0; size <= 5; ++size) {
    std::string path = WriteFile(dir, "short.dc", std::string("\x02\x00\x32\x00\x0E\x01", size));
    EXPECT_EQ(sys::GetDacTinh(path.data()), 0) << size;
    EXPECT_EQ(g.CharSize, 4);
    EXPECT_EQ(g.iDelay, 35);
  }
  EXPECT_TRUE(host.at_pause.empty());
  EXPECT_EQ(host.bells, 0);
}

TEST_F(SettingsTest, RecordsTheDisplayCannotUseAreRefusedWhole) {
  // Each record has one value out of range: CharSize 0, 9 and -1, where 1 to 8 is allowed, then
  // text colour 16 and background 200, where 0 to 15 is allowed.
  const char* refused[] = {"\x00\x00\x23\x00\x0F\x00", "\x09\x00\x23\x00\x0F\x00",
                           "\xFF\xFF\x23\x00\x0F\x00", "\x04\x00\x23\x00\x10\x00",
                           "\x04\x00\x23\x00\x0F\xC8"};
  for (const char* bytes : refused) {
    std::string path = WriteFile(dir, "bad.dc", std::string(bytes, 6));
    EXPECT_EQ(sys::GetDacTinh(path.data()), 0);
    EXPECT_EQ(g.CharSize, 4);
    EXPECT_EQ(g.iDelay, 35);
    EXPECT_EQ(g.FGColor, 15);
    EXPECT_EQ(g.BGColor, 0);
  }
  EXPECT_TRUE(host.at_pause.empty());
}

TEST_F(SettingsTest, ALongerFileIsReadFromItsFirstSixBytesAndANegativePageTimeIsKept) {
  // 11 is the six bytes of the record and the five of "extra". FB FF is -5. The literal is split
  // because the e would be read as part of \x0F.
  std::string path = WriteFile(dir, "long.dc",
                               std::string("\x08\x00\xFB\xFF\x00\x0F"
                                           "extra",
                                           11));
  EXPECT_EQ(sys::GetDacTinh(path.data()), 1);
  EXPECT_EQ(g.CharSize, 8);
  EXPECT_EQ(g.iDelay, -5);
  EXPECT_EQ(g.FGColor, 0);
  EXPECT_EQ(g.BGColor, 15);
  EXPECT_EQ(g.BGpalcol, 63);
  EXPECT_EQ(g.FGpalcol, 0);
}

TEST_F(SettingsTest, ANameEndingInALineFeedOpensTheFileWithoutIt) {
  WriteFile(dir, "nl.dc", std::string("\x02\x00\x32\x00\x0E\x01", 6));
  // The line feed is not part of the file's name on disk, so the open succeeds only if it is
  // dropped first.
  std::string name = dir + "/nl.dc\n";
  EXPECT_EQ(sys::GetDacTinh(name.data()), 1);
  EXPECT_EQ(g.CharSize, 2);
  EXPECT_EQ(g.iDelay, 50);
}

TEST_F(SettingsTest, AFileThatWillNotOpenIsReportedWithItsNameOnRowFourForThreeSeconds) {
  // At start-up the window is the whole screen: the message stands on screen row 4.
  std::string missing = dir + "/none.dc";
  std::string empty;
  std::string directory = dir;
  // A directory counts as a file that will not open, like a missing file and an empty name.
  for (std::string* name : {&missing, &empty, &directory}) {
    host.at_pause.clear();
    host.bells = 0;
    const int64_t before = host.now_ms;
    EXPECT_EQ(sys::GetDacTinh(name->data()), 0);
    ASSERT_EQ(host.at_pause.size(), 1u);
    // The name follows after a blank; with an empty name the message stands alone.
    EXPECT_EQ(host.at_pause[0][3],
              name->empty() ? kCannotOpen : std::string(kCannotOpen) + " " + *name);
    EXPECT_EQ(host.now_ms - before, 3000);
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(Row(4), "");
  }
  EXPECT_EQ(g.CharSize, 4);
}

}  // namespace
