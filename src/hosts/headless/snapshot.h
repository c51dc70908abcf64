// Pictures of the machine's screen for the headless host and its users: a PNG of the mode in
// force and the text screen as UTF-8 lines.
#pragma once
#include <string>

#include "machine/conio/textscreen.h"

namespace hosts::headless {

// Graphics mode: 640x480 through the live palette; text mode: 640x400 with the font in use.
bool WriteScreenPng(const std::string& path, std::string* error);

// The 80x25 cells as 25 lines of UTF-8, each ended by '\n', the shapes the console font shows
// (byte 0 as a blank), trailing blanks kept.
std::string TextScreenUtf8(const machine::TextScreen& screen);
bool WriteTextScreen(const std::string& path, std::string* error);

}  // namespace hosts::headless
