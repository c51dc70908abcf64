// The pages of a news text as the board would show them, rendered by kovane-render (the same
// run loop on the headless host) in a child process on a private temporary folder. Both the
// board's console and the fleet's draw their previews here.
#pragma once
#include <optional>
#include <string>

#include "remote/board_status.h"
#include "remote/web/console.h"

namespace app::preview {

// codepage_text: the news text in the code page. settings: the board's, whose magnification and
// colours the pages are drawn with (none before the board's first status: magnification 4,
// white on black). names: what the control board of each page names. Fills *pages: how many
// the text makes, the PNGs of the first of them.
bool RenderPreview(const std::string& codepage_text,
                   const std::optional<remote::BoardSettings>& settings,
                   const remote::web::PreviewNames& names, remote::web::PreviewPages* pages,
                   std::string* error);

}  // namespace app::preview
