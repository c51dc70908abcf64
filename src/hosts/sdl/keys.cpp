// The key tables of the SDL host.
#include "hosts/sdl/keys.h"

#include "machine/machine.h"

namespace hosts::sdl {
namespace {

struct ScanEntry {
  SDL_Scancode key;  // physical key
  uint8_t scan;      // BIOS scan code (set 1) of the same key
};
// The typing keys of a PC keyboard. Characters come from the layout through text input; only
// the scan code is taken from here.
constexpr ScanEntry kTypingScans[] = {
    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_E, 0x12},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_O, 0x18},           {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_Y, 0x15},           {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},           {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_SEMICOLON, 0x27},   {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_SPACE, 0x39},       {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, 0x4A},    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},   {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},        {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_4, 0x4B},        {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},        {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},
};

struct CodeEntry {
  SDL_Keycode key;
  uint16_t code;  // (scan << 8) | character
};
// Keys that type no character of their own.
constexpr CodeEntry kControlKeys[] = {
    {SDLK_RETURN, 0x1C0D},    {SDLK_KP_ENTER, 0x1C0D}, {SDLK_ESCAPE, 0x011B},
    {SDLK_BACKSPACE, 0x0E08}, {SDLK_TAB, 0x0F09},      {SDLK_UP, 0x4800},
    {SDLK_DOWN, 0x5000},      {SDLK_LEFT, 0x4B00},     {SDLK_RIGHT, 0x4D00},
    {SDLK_HOME, 0x4700},      {SDLK_END, 0x4F00},      {SDLK_PAGEUP, 0x4900},
    {SDLK_PAGEDOWN, 0x5100},  {SDLK_INSERT, 0x5200},   {SDLK_DELETE, 0x5300},
};
// The keypad's second meaning while Num Lock is off; with Num Lock on it types digits.
constexpr CodeEntry kKeypadMoves[] = {
    {SDLK_KP_8, 0x4800}, {SDLK_KP_2, 0x5000},      {SDLK_KP_4, 0x4B00}, {SDLK_KP_6, 0x4D00},
    {SDLK_KP_7, 0x4700}, {SDLK_KP_1, 0x4F00},      {SDLK_KP_9, 0x4900}, {SDLK_KP_3, 0x5100},
    {SDLK_KP_0, 0x5200}, {SDLK_KP_PERIOD, 0x5300},
};

template <typename Table>
uint16_t Find(const Table& table, SDL_Keycode key) {
  for (const CodeEntry& e : table) {
    if (e.key == key) return e.code;
  }
  return 0;
}

// F1-F10 alone, with Shift, Ctrl and Alt: four runs of ten scan codes. F11 and F12 give
// nothing: the BIOS read the program uses (INT 16h function 0) discards them.
uint16_t FunctionKey(SDL_Keycode key, Uint16 mod) {
  if (key < SDLK_F1 || key > SDLK_F10) return 0;
  int n = key - SDLK_F1;
  int base = 0x3B;
  if (mod & KMOD_ALT) base = 0x68;
  else if (mod & KMOD_CTRL) base = 0x5E;
  else if (mod & KMOD_SHIFT) base = 0x54;
  return static_cast<uint16_t>((base + n) << 8);
}

}  // namespace

uint8_t ScanOf(SDL_Scancode scancode) {
  for (const ScanEntry& e : kTypingScans) {
    if (e.key == scancode) return e.scan;
  }
  return 0;
}

uint16_t CodeOfKeyDown(const SDL_Keysym& key) {
  if (uint16_t f = FunctionKey(key.sym, key.mod)) return f;
  if (uint16_t c = Find(kControlKeys, key.sym)) {
    if (c == 0x0F09 && (key.mod & KMOD_SHIFT)) return 0x0F00;  // back-tab
    return c;
  }
  if (!(key.mod & KMOD_NUM)) {
    if (uint16_t m = Find(kKeypadMoves, key.sym)) return m;
  }
  // Ctrl+letter types its control code; SDL sends no text for it. With Alt as well (AltGr on
  // some layouts) the key may type a character, so it is left to the text input.
  if ((key.mod & KMOD_CTRL) && !(key.mod & KMOD_ALT) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return static_cast<uint16_t>((ScanOf(key.scancode) << 8) | (key.sym - SDLK_a + 1));
  }
  return 0;
}

uint8_t ShiftByteOf(Uint16 mod) {
  uint8_t b = 0;
  if (mod & KMOD_RSHIFT) b |= 0x01;
  if (mod & KMOD_LSHIFT) b |= 0x02;
  if (mod & KMOD_CTRL) b |= machine::kShiftCtrl;
  if (mod & KMOD_ALT) b |= 0x08;
  if (mod & KMOD_NUM) b |= 0x20;
  if (mod & KMOD_CAPS) b |= 0x40;
  return b;
}

}  // namespace hosts::sdl
