// The text console, keyboard, clock and directory search the system uses: the conio/BIOS/DOS
// operations it calls, over machine::machine.text and .kbd and the current host. In a
// namespace of its own: several names (gets, sleep, delay, window) clash with the C library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// ---- text console (positions are 1-based inside the current window)
void window(int left, int top, int right, int bottom);  // invalid rectangles are ignored
void gotoxy(int x, int y);                              // outside the window: ignored
int wherex();
int wherey();
// Writes bytes at the cursor in the current attribute: wraps at the window's right edge,
// scrolls the window up below its last row; CR to column 1, LF one row down, 7 rings the bell
// and takes no cell; every other byte takes a cell. Returns the last byte written.
int cputs(const char* text);
// Bounded formatting then cputs. Text from outside must be an argument, never the format.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clreol();
void clrscr();
void delline();
void textattr(int attr);
void textcolor(int color);       // bits 0-3 and the blink bit 7
void textbackground(int color);  // bits 4-6

// The adapter's character generator: the console font shown for every cell.
void loaduserfont(const uint8_t table[4096]);  // INT 10h AX=1110h, 256 glyphs of 16 rows
void loadbuiltinfont();                        // INT 10h AX=1104h

// ---- keyboard
// One byte per call, no echo; blocks. A key without a character gives 0, then its scan code.
int getch();
// One line with echo at the cursor and Backspace editing, ended by Enter (not stored). At most
// size - 1 bytes are kept; longer input is cut at that length. Returns buffer.
char* gets(char* buffer, size_t size);
// 0: wait for and remove a key, (scan << 8) | character; 1: the waiting key without removing
// it, 0 when none; 2: the shift state (bit 2, value 4: Ctrl).
int bioskey(int cmd);
// For loops that poll the shift state: waits on the host until input arrives or a short time
// passes, so that such a loop never spins.
void idle();
// Waits on the host until getch has a byte to give or the host's clock reaches deadline_ms
// (milliseconds, as Host::NowMs); true when a byte is there. Takes nothing from the keyboard.
bool keyready_by(int64_t deadline_ms);

// ---- clock
void delay(unsigned milliseconds);
void sleep(unsigned seconds);
struct time {
  uint8_t ti_min, ti_hour, ti_hund, ti_sec;
};
struct date {
  int da_year;
  char da_day;
  char da_mon;
};
void gettime(struct time* t);
void getdate(struct date* d);

// ---- directory search
constexpr int FA_ARCH = 0x20;
struct ffblk {
  char ff_name[256];  // the matching file name, without its directory
  long ff_fsize;
  // search state
  std::string directory;  // where the matches lie, "" for the current directory, else ending in '/'
  std::vector<std::string> matches;
  size_t next = 0;
};
// DOS wildcards (* and ?, case-insensitive) in the name part of pattern; regular files only,
// directories and hidden (dot) files excluded; in name order. 0 when a match was found.
// The directory part is taken as given; one that does not open so is read the DOS way
// (backslashes, case-insensitive components, mapped drive letters).
int findfirst(const char* pattern, ffblk* block, int attrib);
int findnext(ffblk* block);

}  // namespace dos
