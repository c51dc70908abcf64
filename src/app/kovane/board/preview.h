// The first page of a news text as the board would show it, rendered by kovane-render (the same
// run loop on the headless host) in a child process on a private temporary folder.
#pragma once
#include <optional>
#include <string>

#include "remote/board_status.h"

namespace app::kovane::board {

// codepage_text: the news text in the code page. settings: the board's, whose magnification and
// colours the page is drawn with (none before the board's first status: magnification 4, white
// on black). *png: the first page.
bool RenderPreview(const std::string& codepage_text,
                   const std::optional<remote::BoardSettings>& settings, std::string* png,
                   std::string* error);

}  // namespace app::kovane::board
