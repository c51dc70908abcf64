// The X11 host's key codes against the SDL host's, key for key: the console must see the same
// BIOS codes and shift byte whichever host reads the keyboard.
#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/keys.h"
#include "hosts/x11/keys.h"

namespace {

using hosts::x11::KeyRole;
using hosts::x11::Mods;

// One physical key as each host knows it: SDL's scan code and key code (US layout), the XKB
// key name and the keysym of its first level.
struct Key {
  // Goes into the SDL_Keysym and, in the scan code test, straight to ScanOf().
  SDL_Scancode scancode;
  // SDL's key code does not change with Shift or the locks, so one value serves for all modifier
  // states.
  SDL_Keycode sdl;
  // The lookup key for RoleOfKeyName(), which supplies the X11 side's scan code and modifier role.
  const char* xkb;
  // Stays at the first level whatever modifiers are held: the keypad's 7 is XK_KP_Home here even
  // with Num Lock on, and CodeOfKeyDown() learns of Num Lock only through Mods.
  KeySym level0;
};

// Each row must name the same physical key in all four columns, or the tests compare two different
// keys. Shift, Ctrl and Alt have no rows; their names are checked in the last test. A key added
// here is covered by both the key code and the scan code tests.
constexpr Key kKeys[] = {
    {SDL_SCANCODE_A, SDLK_a, "AC01", XK_a},
    {SDL_SCANCODE_B, SDLK_b, "AB05", XK_b},
    {SDL_SCANCODE_C, SDLK_c, "AB03", XK_c},
    {SDL_SCANCODE_D, SDLK_d, "AC03", XK_d},
    {SDL_SCANCODE_E, SDLK_e, "AD03", XK_e},
    {SDL_SCANCODE_F, SDLK_f, "AC04", XK_f},
    {SDL_SCANCODE_G, SDLK_g, "AC05", XK_g},
    {SDL_SCANCODE_H, SDLK_h, "AC06", XK_h},
    {SDL_SCANCODE_I, SDLK_i, "AD08", XK_i},
    {SDL_SCANCODE_J, SDLK_j, "AC07", XK_j},
    {SDL_SCANCODE_K, SDLK_k, "AC08", XK_k},
    {SDL_SCANCODE_L, SDLK_l, "AC09", XK_l},
    {SDL_SCANCODE_M, SDLK_m, "AB07", XK_m},
    {SDL_SCANCODE_N, SDLK_n, "AB06", XK_n},
    {SDL_SCANCODE_O, SDLK_o, "AD09", XK_o},
    {SDL_SCANCODE_P, SDLK_p, "AD10", XK_p},
    {SDL_SCANCODE_Q, SDLK_q, "AD01", XK_q},
    {SDL_SCANCODE_R, SDLK_r, "AD04", XK_r},
    {SDL_SCANCODE_S, SDLK_s, "AC02", XK_s},
    {SDL_SCANCODE_T, SDLK_t, "AD05", XK_t},
    {SDL_SCANCODE_U, SDLK_u, "AD07", XK_u},
    {SDL_SCANCODE_V, SDLK_v, "AB04", XK_v},
    {SDL_SCANCODE_W, SDLK_w, "AD02", XK_w},
    {SDL_SCANCODE_X, SDLK_x, "AB02", XK_x},
    {SDL_SCANCODE_Y, SDLK_y, "AD06", XK_y},
    {SDL_SCANCODE_Z, SDLK_z, "AB01", XK_z},
    {SDL_SCANCODE_1, SDLK_1, "AE01", XK_1},
    {SDL_SCANCODE_2, SDLK_2, "AE02", XK_2},
    {SDL_SCANCODE_3, SDLK_3, "AE03", XK_3},
    {SDL_SCANCODE_4, SDLK_4, "AE04", XK_4},
    {SDL_SCANCODE_5, SDLK_5, "AE05", XK_5},
    {SDL_SCANCODE_6, SDLK_6, "AE06", XK_6},
    {SDL_SCANCODE_7, SDLK_7, "AE07", XK_7},
    {SDL_SCANCODE_8, SDLK_8, "AE08", XK_8},
    {SDL_SCANCODE_9, SDLK_9, "AE09", XK_9},
    {SDL_SCANCODE_0, SDLK_0, "AE10", XK_0},
    {SDL_SCANCODE_MINUS, SDLK_MINUS, "AE11", XK_minus},
    {SDL_SCANCODE_EQUALS, SDLK_EQUALS, "AE12", XK_equal},
    {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, "AD11", XK_bracketleft},
    {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, "AD12", XK_bracketright},
    {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, "BKSL", XK_backslash},
    {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, "LSGT", XK_less},
    {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, "AC10", XK_semicolon},
    {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, "AC11", XK_apostrophe},
    {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "TLDE", XK_grave},
    {SDL_SCANCODE_COMMA, SDLK_COMMA, "AB08", XK_comma},
    {SDL_SCANCODE_PERIOD, SDLK_PERIOD, "AB09", XK_period},
    {SDL_SCANCODE_SLASH, SDLK_SLASH, "AB10", XK_slash},
    {SDL_SCANCODE_SPACE, SDLK_SPACE, "SPCE", XK_space},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "KPMU", XK_KP_Multiply},
    {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "KPSU", XK_KP_Subtract},
    {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "KPAD", XK_KP_Add},
    {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "KPDV", XK_KP_Divide},
    {SDL_SCANCODE_KP_7, SDLK_KP_7, "KP7", XK_KP_Home},
    {SDL_SCANCODE_KP_8, SDLK_KP_8, "KP8", XK_KP_Up},
    {SDL_SCANCODE_KP_9, SDLK_KP_9, "KP9", XK_KP_Prior},
    {SDL_SCANCODE_KP_4, SDLK_KP_4, "KP4", XK_KP_Left},
    {SDL_SCANCODE_KP_5, SDLK_KP_5, "KP5", XK_KP_Begin},
    {SDL_SCANCODE_KP_6, SDLK_KP_6, "KP6", XK_KP_Right},
    {SDL_SCANCODE_KP_1, SDLK_KP_1, "KP1", XK_KP_End},
    {SDL_SCANCODE_KP_2, SDLK_KP_2, "KP2", XK_KP_Down},
    {SDL_SCANCODE_KP_3, SDLK_KP_3, "KP3", XK_KP_Next},
    {SDL_SCANCODE_KP_0, SDLK_KP_0, "KP0", XK_KP_Insert},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, "KPDL", XK_KP_Delete},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "KPEN", XK_KP_Enter},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, "RTRN", XK_Return},
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "ESC", XK_Escape},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "BKSP", XK_BackSpace},
    {SDL_SCANCODE_TAB, SDLK_TAB, "TAB", XK_Tab},
    {SDL_SCANCODE_UP, SDLK_UP, "UP", XK_Up},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, "DOWN", XK_Down},
    {SDL_SCANCODE_LEFT, SDLK_LEFT, "LEFT", XK_Left},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT, "RGHT", XK_Right},
    {SDL_SCANCODE_HOME, SDLK_HOME, "HOME", XK_Home},
    {SDL_SCANCODE_END, SDLK_END, "END", XK_End},
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, "PGUP", XK_Prior},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "PGDN", XK_Next},
    {SDL_SCANCODE_INSERT, SDLK_INSERT, "INS", XK_Insert},
    {SDL_SCANCODE_DELETE, SDLK_DELETE, "DELE", XK_Delete},
    {SDL_SCANCODE_F1, SDLK_F1, "FK01", XK_F1},
    {SDL_SCANCODE_F2, SDLK_F2, "FK02", XK_F2},
    {SDL_SCANCODE_F3, SDLK_F3, "FK03", XK_F3},
    {SDL_SCANCODE_F4, SDLK_F4, "FK04", XK_F4},
    {SDL_SCANCODE_F5, SDLK_F5, "FK05", XK_F5},
    {SDL_SCANCODE_F6, SDLK_F6, "FK06", XK_F6},
    {SDL_SCANCODE_F7, SDLK_F7, "FK07", XK_F7},
    {SDL_SCANCODE_F8, SDLK_F8, "FK08", XK_F8},
    {SDL_SCANCODE_F9, SDLK_F9, "FK09", XK_F9},
    {SDL_SCANCODE_F10, SDLK_F10, "FK10", XK_F10},
    {SDL_SCANCODE_F11, SDLK_F11, "FK11", XK_F11},
    {SDL_SCANCODE_F12, SDLK_F12, "FK12", XK_F12},
};

// Every combination of the modifiers both hosts tell apart.
Uint16 SdlMod(unsigned bits) {
  // The bit numbers are private to these tests, but XMods() must read them the same way. For
  // example 21 = 16 + 4 + 1 gives Num Lock, left Ctrl and left Shift here, and num_lock, ctrl and
  // left_shift there.
  Uint16 m = 0;
  if (bits & 1) m |= KMOD_LSHIFT;
  if (bits & 2) m |= KMOD_RSHIFT;
  // Ctrl and Alt are given as the left keys only, since Mods has a single flag for each, while the
  // two Shifts are kept apart on both sides.
  if (bits & 4) m |= KMOD_LCTRL;
  if (bits & 8) m |= KMOD_LALT;
  if (bits & 16) m |= KMOD_NUM;
  if (bits & 32) m |= KMOD_CAPS;
  return m;
}

// The X11 half of the pair: each bit must set the counterpart of what SdlMod() sets for it. A bit
// added to one needs its match in the other, and the loops' limit of 64 doubled.
Mods XMods(unsigned bits) {
  Mods m;
  m.left_shift = bits & 1;
  m.right_shift = bits & 2;
  m.ctrl = bits & 4;
  m.alt = bits & 8;
  m.num_lock = bits & 16;
  m.caps_lock = bits & 32;
  return m;
}

// SDL's host serves as the reference, so no expected codes are written out: a disagreement says
// that the hosts differ, not which of them is wrong.
TEST(X11Keys, EveryKeyWithEveryModifierGivesTheSdlHostsCode) {
  for (const Key& k : kKeys) {
    // Looked up once for each key, as the role follows from the name alone and not from the
    // modifiers.
    const KeyRole role = hosts::x11::RoleOfKeyName(k.xkb);
    // Six bits make 64 states, from 0 with nothing held to 63 with everything held, including
    // combinations such as both Shifts with Caps Lock.
    for (unsigned bits = 0; bits < 64; ++bits) {
      // Value-initialised, so the fields not set below are zero rather than indeterminate.
      SDL_Keysym sym{};
      sym.scancode = k.scancode;
      sym.sym = k.sdl;
      sym.mod = SdlMod(bits);
      // EXPECT rather than ASSERT, so one run lists each key and modifier state that disagrees.
      EXPECT_EQ(hosts::x11::CodeOfKeyDown(k.level0, role, XMods(bits)),
                hosts::sdl::CodeOfKeyDown(sym))
          << k.xkb << " with modifiers " << bits;
    }
  }
}

// Looks at the scan code by itself, so a wrong entry in the name table shows here even where the
// key code would not reveal it.
TEST(X11Keys, EveryTypingKeyCarriesTheSdlHostsScanCode) {
  for (const Key& k : kKeys)
    EXPECT_EQ(hosts::x11::RoleOfKeyName(k.xkb).scan, hosts::sdl::ScanOf(k.scancode)) << k.xkb;
}

// The shift byte comes from the modifier state alone, so no key takes part and the 64 states cover
// all that SdlMod() and XMods() can express.
TEST(X11Keys, TheShiftByteMatchesTheSdlHostsForEveryModifierState) {
  for (unsigned bits = 0; bits < 64; ++bits)
    EXPECT_EQ(hosts::x11::ShiftByteOf(XMods(bits)), hosts::sdl::ShiftByteOf(SdlMod(bits))) << bits;
}

// Left and right Shift must get roles of their own, while both Ctrl keys share one and both Alt
// keys share another. AC01, the A key, stands for the ordinary keys and must come out as kNone.
TEST(X11Keys, TheModifierKeysAreKnownByTheirNames) {
  struct Case {
    const char* name;
    KeyRole::Modifier modifier;
  };
  // Case is spelled out in each element because a range-for cannot deduce the type of a list of
  // bare braces.
  for (const Case& c :
       {Case{"LFSH", KeyRole::Modifier::kLeftShift}, Case{"RTSH", KeyRole::Modifier::kRightShift},
        Case{"LCTL", KeyRole::Modifier::kCtrl}, Case{"RCTL", KeyRole::Modifier::kCtrl},
        Case{"LALT", KeyRole::Modifier::kAlt}, Case{"RALT", KeyRole::Modifier::kAlt},
        Case{"AC01", KeyRole::Modifier::kNone}})
    EXPECT_EQ(hosts::x11::RoleOfKeyName(c.name).modifier, c.modifier) << c.name;
}

}  // namespace
