// The page as the viewer reads it, written as UTF-8 text for the page's .txt file.
#pragma once
#include <string>

#include "system/display/page_text.h"

namespace app::render {

// The page's text lines 1..lines in UTF-8: empty cells before a drawn one as blanks, trailing
// blanks dropped, each line ended by a line feed.
std::string PageUtf8(const sys::PageText& page, int lines);

}  // namespace app::render
